// What the recorder hears: the inputs that reach the game from outside it, and nothing the game's own code
// sets or what an input reported sets off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/input_tap.hpp"
#include "engine/data/reflect.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/support/test_env.hpp"

using engine::Input;
using engine::InputTap;
using engine::KeyCode;

namespace {
struct Heard : InputTap::Listener {
    std::vector<std::string> got;
    void axis(std::string_view name, float v) override { got.push_back("axis " + std::string(name) + " " + std::to_string(v)); }
    void key(int k, bool down) override {
        got.push_back(std::string("key ") + Input::keyName(static_cast<KeyCode>(k)) + (down ? " down" : " up"));
    }
    void touches(int n) override { got.push_back("touches " + std::to_string(n)); }
    void acceleration(const glm::vec3& g) override { got.push_back("tilt " + std::to_string(g.x)); }
    void pointer(InputTap::Pointer p, int id, const glm::vec2&) override {
        got.push_back(std::string(p == InputTap::Pointer::Down ? "down " : p == InputTap::Pointer::Up ? "up " : "drag ") +
                      std::to_string(id));
    }
    void screen(const glm::vec2& px, float) override { got.push_back("screen " + std::to_string(int(px.x))); }
    void focus(bool f) override { got.push_back(f ? "focus gained" : "focus lost"); }
};

/// Game code that sets inputs itself: an on-screen stick's axis every frame, keys let go when the focus goes.
class Fiddler : public engine::Component {
    DELVECRAFT_COMPONENT(Fiddler)
public:
    void update() override { Input::setAxis("Stick", 0.25f + 0.01f * static_cast<float>(engine::Time::frameCount() % 7)); }
    void onApplicationFocus(bool focused) override {
        if (!focused) Input::setKey(KeyCode::W, false);
    }
    static void reflect(engine::Reflector<Fiddler>&) {}
};
}  // namespace

TEST(InputTap, HearsInputsFromOutsideTheGameButNotWhatItsCodeSets) {
    engine::ComponentRegistry::get().add<Fiddler>();
    testing_support::TestEnv env;
    env.loadSceneJson(R"({"objects": [{"name": "F", "components": [{"type": "Fiddler"}]}]})");
    Heard heard;
    InputTap::listen(&heard);
    Input::setAxis("Horizontal", 0.5f);
    Input::setAxis("Horizontal", 0.5f);  // no change: nothing to replay
    Input::setKey(KeyCode::W, true);
    Input::setTouchCount(1);
    engine::UIEventSystem::pointerDown(7, {10, 10});
    engine::UIEventSystem::pointerUp(7, {10, 10});
    env.frames(3);                   // the stick's axis, set by the game in its frames
    env.engine().setFocus(false);    // and W, let go by the game when the focus went
    {
        const InputTap::Quiet quiet;  // a command the recorder writes as it is
        Input::setAxis("Vertical", 1.0f);
    }
    {
        const InputTap::GameRuns game;
        Input::setKey(KeyCode::Q, true);
        const InputTap::FromDevices devices;  // the window's events at the start of a frame
        Input::setKey(KeyCode::E, true);
    }
    InputTap::listen(nullptr);
    Input::setKey(KeyCode::Space, true);
    EXPECT_EQ(heard.got, (std::vector<std::string>{"axis Horizontal 0.500000", "key W down", "touches 1", "down 7", "up 7",
                                                   "focus lost", "key E down"}));
    EXPECT_FALSE(Input::getKey(KeyCode::W)) << "the game's own answer still ran";
    Input::reset();
}
