/*
 * Builds the modal progress dialog and the bridge through which a search thread updates it.
 * QtSearchProgress keeps the latest title and texts under FMutex; the setters store them and post
 * queued calls to the window, which run on the window's thread. Run creates the window on its own
 * stack, publishes it in FWindow, starts the search through `shown` only after the window is on
 * screen, and clears FWindow once exec returns. A run counts as done only when Finish has set
 * FFinished and accepted the window; every other ending calls `cancel`.
 */
#include "gui/ProgressWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/QtMessages.h"

namespace lw {

ProgressWindow::ProgressWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Fortschritt"));
  // Added to the existing flags so the title bar keeps its usual buttons.
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  FTitle = new QLabel(this);
  QFont bold = FTitle->font();
  bold.setBold(true);
  FTitle->setFont(bold);
  FMain = new QLabel(this);
  auto* bar = new QProgressBar(this);
  bar->setRange(0, 0);  // no pre-count: the bar only shows that work goes on
  bar->setTextVisible(false);
  bar->setAccessibleName(QStringLiteral("Fortschritt"));
  FOperation = new QLabel(this);
  FOperation->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
  cancel->setAccessibleName(QStringLiteral("Abbrechen"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(FTitle);
  layout->addWidget(FMain);
  layout->addWidget(bar);
  layout->addWidget(FOperation);
  layout->addStretch();
  layout->addWidget(buttons);
  FMain->setAccessibleName(QStringLiteral("Fortschritt"));
  // The minimum width is sixty widths of "x", so short first texts do not give a narrow window;
  // the operation label wraps instead.
  setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 60);
}

void ProgressWindow::SetTitle(const QString& text) { FTitle->setText(text); }

void ProgressWindow::SetTexts(const QString& main, const QString& operation) {
  FMain->setText(main);
  FOperation->setText(operation);
}

void ProgressWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Emitted after the base class has handled the show, so Run's handler runs with the window
  // already shown.
  emit opened();
}

// ------------------------------------------------------------------------------------------

void QtSearchProgress::SetTitle(const std::string& text) {
  std::lock_guard lock(FMutex);
  FTitle = text;
  // The title is converted while the lock is held and travels inside the queued call.
  if (ProgressWindow* window = FWindow)
    QMetaObject::invokeMethod(
        window, [window, title = Q(text)] { window->SetTitle(title); }, Qt::QueuedConnection);
}

void QtSearchProgress::SetMainText(const std::string& text) {
  std::lock_guard lock(FMutex);
  FMain = text;
  Post();
}

void QtSearchProgress::SetOperationText(const std::string& text) {
  std::lock_guard lock(FMutex);
  FOperation = text;
  Post();
}

void QtSearchProgress::Post() {
  // At most ten updates a second reach the window thread.
  const auto now = std::chrono::steady_clock::now();
  // Example: two text calls 40 ms apart; the second posts nothing. Its text still shows, because
  // the queued call reads FMain and FOperation when it runs, not when it was posted.
  if (!FWindow || now - FLastPost < std::chrono::milliseconds(100)) return;
  FLastPost = now;
  ProgressWindow* window = FWindow;
  QMetaObject::invokeMethod(
      window,
      [this, window] {
        std::lock_guard lock(FMutex);
        // Drops a call that arrives after Run has cleared FWindow or set another window.
        if (FWindow == window) window->SetTexts(Q(FMain), Q(FOperation));
      },
      Qt::QueuedConnection);
}

void QtSearchProgress::Finish() {
  std::lock_guard lock(FMutex);
  FFinished = true;
  // Queued, so accept runs in the window's event loop; without a window only FFinished is set.
  if (FWindow) QMetaObject::invokeMethod(FWindow, &QDialog::accept, Qt::QueuedConnection);
}

void QtSearchProgress::Run(const std::function<void()>& shown,
                           const std::function<void()>& cancel) {
  ProgressWindow window(FParent);
  {
    std::lock_guard lock(FMutex);
    FFinished = false;
    FWindow = &window;
    // A zeroed time lets the first Post of this run pass the 100 ms check.
    FLastPost = {};
    window.SetTitle(Q(FTitle));
    window.SetTexts(Q(FMain), Q(FOperation));
  }
  bool started = false;
  // showEvent fires on every show, so windowOpened may be raised more than once; `started` keeps
  // `shown` to a single call.
  connect(&window, &ProgressWindow::opened, this, [&] {
    emit windowOpened(&window);
    if (started) return;
    started = true;
    // The search may begin once the window has been drawn.
    QTimer::singleShot(0, &window, [shown] { shown(); });
  });
  // exec runs a nested event loop that delivers the posted calls until accept or reject.
  const int result = window.exec();
  bool finished;
  {
    std::lock_guard lock(FMutex);
    // Cleared under the lock before cancel, so Post and the queued calls see no window from here
    // on.
    FWindow = nullptr;
    finished = FFinished;
  }
  // An accepted dialog counts as success only with FFinished set; any reject cancels even after
  // Finish.
  if (result != QDialog::Accepted || !finished) {
    // "Abbrechen", Esc or closing: stop the walk and wait for the thread.
    cancel();
  }
  // Calls posted by the thread for this window are dropped with it.
}

}  // namespace lw
