// The error box and the exception box, found and answered as a user would.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "platform/forms.h"
#include "tests/window/boxwatcher.h"
#include "tests/window/formfixture.h"
#include "tests/support/usertexts.h"

namespace windowtest {
namespace {

// The work area leaves out the task bar; box centres are measured against it.
RECT WorkArea() {
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

void ExpectCentredOnScreen(const RECT& box) {
  RECT work = WorkArea();
  // A tolerance of 1 allows for the halving rounding down, as with an odd width.
  EXPECT_NEAR((box.left + box.right) / 2, (work.left + work.right) / 2, 1);
  EXPECT_NEAR((box.top + box.bottom) / 2, (work.top + work.bottom) / 2, 1);
}

// Names each case by how its box is closed, such as EveryWay/ErrorBoxClosing.Enter.
std::string CaseName(const ::testing::TestParamInfo<Answer>& info) { return AnswerName(info.param); }

class ErrorBoxClosing : public ::testing::TestWithParam<Answer> {};

TEST_P(ErrorBoxClosing, ShowsTitleIconTextAndOneOkThenReturnsOnceClosed) {
  MainWindow window;
  BoxWatcher watcher(GetParam());
  // The call blocks until the box closes; the watcher's thread answers it in the way under test.
  forms::ShowErrorBox(usertext::kCannotOpenExport);

  // Back here only once the box is gone.
  EXPECT_TRUE(ProcessDialogs().empty());
  std::vector<SeenBox> boxes = watcher.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  const SeenBox& box = boxes[0];
  EXPECT_EQ(box.caption, usertext::kError);
  EXPECT_EQ(box.text, usertext::kCannotOpenExport);
  EXPECT_TRUE(box.errorIcon);
  EXPECT_EQ(box.buttons, 1);
  EXPECT_TRUE(box.okIsDefault);
  EXPECT_TRUE(box.othersDisabled) << "the main window took input while the box was open";
  ExpectCentredOnScreen(box.rect);

  // Once the box is gone, the main window takes input again.
  EXPECT_TRUE(IsWindowEnabled(window.hwnd()));
}

INSTANTIATE_TEST_SUITE_P(EveryWay, ErrorBoxClosing,
                         ::testing::Values(Answer::OkButton, Answer::Enter, Answer::Escape,
                                           Answer::CloseBox),
                         CaseName);

TEST(ErrorBox, LongMessageStaysOnTheScreen) {
  BoxWatcher watcher;
  std::string message;
  // Words 0 to 9 take 6 characters each and 10 to 59 take 7, so with "end." the message runs to
  // 414 characters on one line.
  for (int i = 0; i < 60; ++i) message += "word" + std::to_string(i) + " ";
  message += "end.";
  forms::ShowErrorBox(message);
  // The default watcher answers with OK, so ShowErrorBox has returned by here.
  ASSERT_EQ(watcher.Boxes().size(), 1u);
  RECT box = watcher.Boxes()[0].rect;
  EXPECT_LE(box.right - box.left, GetSystemMetrics(SM_CXSCREEN));
  ExpectCentredOnScreen(box);
}

// What a click handler throws, and what the exception box then says.
struct Escaping {
  const char* name;
  // Run inside the click handler; it throws what the case is about.
  std::function<void()> raise;
  // The exact text the exception box is expected to show.
  const char* shown;
};

// Lets gtest print a case by its name rather than by the bytes of the struct.
void PrintTo(const Escaping& what, std::ostream* os) { *os << what.name; }

class ExceptionBox : public ::testing::TestWithParam<Escaping> {};

TEST_P(ExceptionBox, ShowsTheMessageUnderTheTitleAndTheWindowGoesOn) {
  MainWindow window;
  BoxWatcher watcher;
  int clicks = 0;
  window.form().Button1.OnClick = [&](forms::TControl*) {
    ++clicks;
    window.form().Button1.SetText(usertext::kPosting);
    // The throw leaves the handler, so the caption stays kPosting and the next line never runs.
    GetParam().raise();
    window.form().Button1.SetText("not reached");
  };
  HWND button = window.form().Button1.Handle();
  // SendMessageA runs the handler on this thread; the exception box is shown and answered before
  // it returns.
  SendMessageA(button, BM_CLICK, 0, 0);

  std::vector<SeenBox> boxes = watcher.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, kTitle);
  EXPECT_EQ(boxes[0].text, GetParam().shown);
  EXPECT_TRUE(boxes[0].errorIcon);
  EXPECT_EQ(boxes[0].buttons, 1);
  EXPECT_TRUE(boxes[0].othersDisabled);

  // The rest of the handler did not run; the window is open and usable with
  // what the handler had left.
  Pump();
  EXPECT_TRUE(IsWindow(window.hwnd()));
  EXPECT_TRUE(IsWindowEnabled(window.hwnd()));
  EXPECT_EQ(WindowText(button), usertext::kPosting);
  // A second click shows the handler still runs after an exception, and it raises a second box.
  SendMessageA(button, BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(watcher.Boxes().size(), 2u);
}

// By the expected texts, a full stop follows a letter, digit, colon, question mark, slash or high
// character, but not a full stop, bang, closing bracket or blank; empty text stays empty and
// std::bad_alloc reads "Out of memory."
INSTANTIATE_TEST_SUITE_P(
    Messages, ExceptionBox,
    ::testing::Values(
        Escaping{"EndsInLetter", [] { throw forms::Exception("Cannot add entry") ; }, "Cannot add entry."},
        Escaping{"EndsInDigit", [] { throw forms::Exception("Error 42"); }, "Error 42."},
        Escaping{"EndsInColon", [] { throw forms::Exception("Failed:"); }, "Failed:."},
        Escaping{"EndsInQuestionMark", [] { throw forms::Exception("Why?"); }, "Why?."},
        Escaping{"EndsInFullStop", [] { throw forms::Exception("Done."); }, "Done."},
        Escaping{"EndsInBang", [] { throw forms::Exception("Stop!"); }, "Stop!"},
        Escaping{"EndsInBracket", [] { throw forms::Exception("Failed (twice)"); }, "Failed (twice)"},
        Escaping{"EndsInBlank", [] { throw forms::Exception("Trailing "); }, "Trailing "},
        Escaping{"EndsInSlash", [] { throw forms::Exception("a/b/"); }, "a/b/."},
        Escaping{"HighCharacter", [] { throw forms::Exception("Caf\xE9"); }, "Caf\xE9."},
        Escaping{"Empty", [] { throw forms::Exception(""); }, ""},
        Escaping{"StandardException", [] { throw std::runtime_error("Member not found"); },
                 "Member not found."},
        Escaping{"OutOfMemory", [] { throw std::bad_alloc(); }, "Out of memory."}),
    [](const ::testing::TestParamInfo<Escaping>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace windowtest
