// The calculator's one window: the panel's fourteen text boxes, their
// captions and the Calculate button, and the three handlers that tie them to
// the calculation and the settings file.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/calc_panel.h"

class QCloseEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrova {

class WindowPanel;

class Kestrova final : public QWidget {
public:
    // Shows a failure to the user. The default is a modal message box; tests
    // pass their own.
    using Reporter = std::function<void(QWidget* window, const QString& message)>;

    // Builds the window and loads the settings (Form_Load), before it is
    // first shown.
    explicit Kestrova(Reporter report = {});
    ~Kestrova() override;

    CalcPanel& Panel();

    // Closes the window with nobody there to answer a message: the end of
    // the desktop session, or a signal. An open message is dismissed, and a
    // failure to save goes to standard error as one line instead.
    void CloseUnattended();
    // Saves the inputs as a close does, when the display has gone and the
    // process is about to end without one; says so on standard error. May
    // be called on any thread (Qt reports a lost Wayland connection on its
    // event thread), and meet a close, a signal or the other thread's
    // report: the inputs are saved once, and a call returns only once they
    // are, since Qt ends the process when it returns. Off the GUI thread
    // the boxes are not read: their texts as the GUI thread last saw them are.
    void SaveAfterLostDisplay();
    // Whether the window has unloaded (its inputs saved or the save failed).
    bool Unloaded() const { return unloaded_; }
    // Whether the save at unload failed.
    bool SaveFailed() const { return saveFailed_; }

    // The standard reporter: a modal warning box.
    static void ShowMessageBox(QWidget* window, const QString& message);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    void Form_Load();
    void Calculate_Click();
    void Form_Unload();
    // Saves the inputs unless they were saved before: false then; a
    // failure's words in failure. After a lost display, says on standard
    // error how it went before another caller can end the process.
    bool SaveOnce(std::string& failure, bool displayLost);

    Reporter report_;
    std::array<QLineEdit*, kFieldCount> boxes_{};
    QPlainTextEdit* results_ = nullptr;
    QPushButton* calculate_ = nullptr;
    std::unique_ptr<WindowPanel> panel_;
    bool unattended_ = false;
    // The one save, whichever thread comes first, and what it saves off the
    // GUI thread: a copy of the input boxes' texts, made on the GUI thread
    // at each change.
    std::mutex saving_;
    MemoryPanel inputs_;
    std::atomic<bool> unloaded_ = false;
    std::atomic<bool> saveFailed_ = false;
};

}  // namespace kestrova
