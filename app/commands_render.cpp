#include <string>

#include "app/commands.hpp"
#include "app/session.hpp"

namespace app {

void registerRenderCommands(Session& session) {
    using Args = ScriptRunner::Args;
    session.script().add("screenshot", "screenshot FILE", [&session](const Args& a) {
        ScriptRunner::expectArgs(a, 1, "screenshot FILE");
        std::string error;
        if (!session.captureFrame(a[0], error)) throw ScriptError(error);
    });
}

}  // namespace app
