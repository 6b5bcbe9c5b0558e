#pragma once
#include <stdexcept>
#include <string>

namespace engine {

/// A scene or prefab file that cannot be built. The message names the file, the object path and the field.
class SceneError : public std::runtime_error {
public:
    SceneError(std::string file, std::string objectPath, std::string field, const std::string& problem)
        : std::runtime_error(compose(file, objectPath, field, problem)),
          file_(std::move(file)),
          objectPath_(std::move(objectPath)),
          field_(std::move(field)) {}
    const std::string& file() const { return file_; }
    const std::string& objectPath() const { return objectPath_; }
    const std::string& field() const { return field_; }

private:
    static std::string compose(const std::string& file, const std::string& obj, const std::string& field,
                               const std::string& problem) {
        std::string m = file;
        if (!obj.empty()) m += ": object '" + obj + "'";
        if (!field.empty()) m += ", field '" + field + "'";
        return m + ": " + problem;
    }
    std::string file_, objectPath_, field_;
};

}  // namespace engine
