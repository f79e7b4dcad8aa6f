// The Open button and its file dialog, answered from a second thread as a
// user would answer it.
#include <gtest/gtest.h>
#include <windows.h>

#include <commdlg.h>

#include "tests/window/boxwatcher.h"
#include "tests/window/dialoguser.h"
#include "tests/window/formfixture.h"

namespace windowtest {
namespace {

// A folder of its own with an export in it, removed afterwards.
class ExportFolder {
 public:
  ExportFolder() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    char unique[MAX_PATH];
    GetTempFileNameA(temp, "cfo", 0, unique);
    DeleteFileA(unique);
    path_ = unique;
    CreateDirectoryA(path_.c_str(), nullptr);
    for (const char* name : {"contacts.csv", "other.csv"}) {
      HANDLE f = CreateFileA(File(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      CloseHandle(f);
    }
  }
  ~ExportFolder() {
    DeleteFileA(File("contacts.csv").c_str());
    DeleteFileA(File("other.csv").c_str());
    RemoveDirectoryA(path_.c_str());
  }
  const std::string& Path() const { return path_; }
  std::string File(const char* name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

void PressOpen(MainWindow& window) {
  SendMessageA(window.form().BitBtn1.Handle(), BM_CLICK, 0, 0);
  Pump();
}

TEST(OpenDialog, HasTheSystemTitleNoFilterAndNoReadOnlyBox) {
  MainWindow window;
  DialogUser user("");
  PressOpen(window);
  const SeenDialog& seen = user.Seen();
  ASSERT_TRUE(user.Found());
  EXPECT_EQ(seen.caption, "Open");
  EXPECT_EQ(seen.filters, 0);
  EXPECT_FALSE(seen.readOnlyShown);
  EXPECT_TRUE(seen.resizable);
}

TEST(OpenDialog, CancelKeepsTheTypedText) {
  MainWindow window;
  SetWindowTextA(window.form().Edit1.Handle(), "typed by hand.csv");
  DialogUser user("");
  PressOpen(window);
  ASSERT_TRUE(user.Found());
  EXPECT_EQ(WindowText(window.form().Edit1.Handle()), "typed by hand.csv");
}

// The chosen file's full path replaces the box's text; the next opening
// proposes that file, not what was typed since.
TEST(OpenDialog, ChoiceFillsTheBoxAndIsProposedAgain) {
  ExportFolder folder;
  MainWindow window;
  HWND edit = window.form().Edit1.Handle();
  SetWindowTextA(edit, "typed by hand.csv");
  {
    DialogUser user(folder.File("contacts.csv"));
    PressOpen(window);
    ASSERT_TRUE(user.Found());
  }
  EXPECT_EQ(LongPath(WindowText(edit)), LongPath(folder.File("contacts.csv")));
  EXPECT_EQ(WindowText(edit).find(':'), 1u) << "a full path: " << WindowText(edit);

  SetWindowTextA(edit, "C:\\elsewhere\\other.csv");
  DialogUser again("");
  PressOpen(window);
  const SeenDialog& seen = again.Seen();
  EXPECT_EQ(LongPath(seen.folder), LongPath(folder.Path()));
  EXPECT_EQ(seen.fileName, "contacts.csv");
  EXPECT_EQ(WindowText(edit), "C:\\elsewhere\\other.csv") << "cancelled: the box keeps its text";
}

// Before any run there is no program directory: the dialog opens where the
// system opens a dialog that is given no folder.
TEST(OpenDialog, BeforeAnyRunOpensInTheSystemsDefaultFolder) {
  ExportFolder folder;
  SetCurrentDirectoryA(folder.Path().c_str());
  std::string systemDefault;
  {
    // The same dialog, asked for with no folder at all.
    DialogUser reference("");
    char file[MAX_PATH] = {};
    OPENFILENAMEA ofn = OPENFILENAMEA();
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    GetOpenFileNameA(&ofn);
    systemDefault = reference.Seen().folder;
  }
  MainWindow window;
  DialogUser user("");
  PressOpen(window);
  ASSERT_TRUE(user.Found());
  EXPECT_EQ(LongPath(user.Seen().folder), LongPath(systemDefault));
}

}  // namespace
}  // namespace windowtest
