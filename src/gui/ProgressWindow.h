#pragma once
// The progress window of a search ("Fortschritt"): a title, an indeterminate bar with the main
// text above it, the operation text and "Abbrechen". The search thread hands its texts over
// through queued calls, at most ten times a second; "Abbrechen", Esc and closing the window
// cancel the search.

#include <QDialog>
#include <QPointer>

#include <chrono>
#include <mutex>
#include <string>

#include "scan/SearchRun.h"

class QLabel;

namespace lw {

class ProgressWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ProgressWindow(QWidget* parent);
  void SetTitle(const QString& text);
  void SetTexts(const QString& main, const QString& operation);

 signals:
  /// The window is on screen (emitted before the search is allowed to begin).
  void opened();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* FTitle;
  QLabel* FMain;
  QLabel* FOperation;
};

/// ISearchProgress for the windows: Run shows the progress window modally.
class QtSearchProgress : public QObject, public ISearchProgress {
  Q_OBJECT
 public:
  explicit QtSearchProgress(QWidget* parent) : FParent(parent) {}

  void SetTitle(const std::string& text) override;
  void SetMainText(const std::string& text) override;
  void SetOperationText(const std::string& text) override;
  void Run(const std::function<void()>& shown, const std::function<void()>& cancel) override;
  void Finish() override;

  /// The open window (none between searches).
  ProgressWindow* Window() const { return FWindow; }

 signals:
  /// A progress window was opened (tests use it to act on the window).
  void windowOpened(lw::ProgressWindow* window);

 private:
  void Post();  // FMutex held

  QPointer<QWidget> FParent;
  std::mutex FMutex;
  ProgressWindow* FWindow = nullptr;  // guarded by FMutex for the search thread
  std::string FTitle, FMain, FOperation;
  bool FFinished = false;
  std::chrono::steady_clock::time_point FLastPost{};
};

}  // namespace lw
