// The message seam: every message box of the system ("信息窗口") and every
// wait window goes through these functions. The shell installs handlers that
// show real boxes; tests install their own to read and answer them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qv::ui {

enum class Icon { Information, Warning, Question, Stop };
enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };
enum class Answer { Ok, Yes, No, Cancel };

inline constexpr std::string_view kTitle = "信息窗口";

struct Message {
    Icon icon = Icon::Information;
    Buttons buttons = Buttons::Ok;
    Answer defaultAnswer = Answer::Ok;
    std::string text;
    std::string title = std::string(kTitle);
};

using MessageHandler = std::function<Answer(const Message&)>;

// How a wait window ends: at once (a notice that stays until the next one,
// the user's next key or click, or a short timeout), or when the user
// presses a key or clicks.
enum class WaitEnd { NoWait, KeyOrClick, Timeout };
using WaitHandler = std::function<void(const std::string& text, WaitEnd end)>;

// Installs a handler and returns the previous one.
MessageHandler setMessageHandler(MessageHandler h);
WaitHandler setWaitHandler(WaitHandler h);

void inform(std::string_view text);  // information icon, OK
void warn(std::string_view text);    // warning icon, OK
Answer ask(std::string_view text, Buttons buttons = Buttons::YesNo, Answer defaultAnswer = Answer::Yes,
           Icon icon = Icon::Question);
Answer show(const Message& m);

// A wait window with a text; `end` says whether it waits for the user.
void wait(std::string_view text, WaitEnd end = WaitEnd::NoWait);
void clearWait();  // removes a wait window that is still shown

}  // namespace qv::ui
