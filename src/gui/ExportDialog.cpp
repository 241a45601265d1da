/*
 * Builds and drives the export dialog: a tab widget of option pages beside a preview panel, over a
 * bottom row with the template menu, a progress bar and the export and close buttons. Widget
 * handlers write each edit straight into the model's settings, print tool or field page and most
 * then call Changed, which asks the preview scheduler for a refresh; a 200 ms timer ticks the
 * scheduler, and the scheduler calls RunPreview. The Show methods copy the model back into the
 * widgets with FUpdating set, so guarded handlers neither write back nor request refreshes; each
 * Show saves and restores the flag, so the calls nest. StartExport locks the dialog, routes the
 * services' progress callbacks into the bar, runs the export and restores the callbacks through a
 * guard. FontPicker is a small button that holds one export font, edits it through a menu and
 * reports it through OnChanged.
 */
#include "gui/ExportDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <chrono>

#include "export/HtmlTemplates.h"
#include "export/print/ImageOutput.h"
#include "export/print/Report.h"
#include "gui/ProfileManageDialog.h"
#include "gui/QtMessages.h"
#include "gui/Widgets.h"
#include "platform/QtFonts.h"

namespace lw {
namespace {

// The constructor's timer calls FScheduler.Tick at this interval; what a tick does is up to the
// scheduler and its clock.
constexpr int kTickMs = 200;

// Milliseconds on the monotonic steady clock, the scheduler's default clock when the caller passes
// none; only differences between two readings mean anything, because the epoch is unspecified.
std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Goes through ColorToArgb, so the alpha that function returns is kept in the QColor.
QColor ToQColor(TColor color) { return QColor::fromRgba(ColorToArgb(color)); }
// Drops the alpha; each Qt channel lies in 0..255 and so fits the uint8 casts.
TColor FromQColor(const QColor& color) {
  return RGBColor(static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
                  static_cast<std::uint8_t>(color.blue()));
}
// Converts the export font to a draw font and lets ScreenFont pick the on-screen QFont for its
// Choice.
QFont ToQFont(const TExportFont& font) { return ScreenFont(ToDrawFont(font).Choice); }

// Any alignment other than centre or right shows as left, the same fallback AlignmentIndex and
// QtAlignment use.
QString AlignmentCaption(TAlignment alignment) {
  switch (alignment) {
    case taCenter: return QStringLiteral("Zentriert");
    case taRightJustify: return QStringLiteral("Rechtsbündig");
    default: return QStringLiteral("Linksbündig");
  }
}
// Index order matches the items of every alignment combo ("Linksbündig", "Zentriert",
// "Rechtsbündig"), so a combo index maps straight to an alignment; AlignmentIndex is the inverse,
// e.g. taRightJustify gives 2 and anything unknown gives 0.
const TAlignment kAlignments[] = {taLeftJustify, taCenter, taRightJustify};
int AlignmentIndex(TAlignment alignment) {
  return alignment == taCenter ? 1 : alignment == taRightJustify ? 2 : 0;
}
// Horizontal placement from the export alignment, always vertically centred, for cells of the
// table preview.
Qt::Alignment QtAlignment(TAlignment alignment) {
  return (alignment == taCenter         ? Qt::AlignHCenter
          : alignment == taRightJustify ? Qt::AlignRight
                                        : Qt::AlignLeft) |
         Qt::AlignVCenter;
}

// Names the widget after the caption and gives it a buddy label, so the caption's mnemonic moves
// focus to it. The label is parented to the form's widget, so the form must already be installed
// on a widget. Returns the widget so the caller can store it in one statement.
template <class W>
W* Add(QFormLayout* form, const QString& caption, W* widget) {
  Named(widget, caption);
  auto* label = new QLabel(caption, form->parentWidget());
  label->setBuddy(widget);
  form->addRow(label, widget);
  return widget;
}

// Items are UTF-8 literals; several callers pass an empty name because Add renames the box
// afterwards.
QComboBox* Combo(QWidget* parent, const QString& name, std::initializer_list<const char*> items) {
  auto* box = Named(new QComboBox(parent), name);
  for (const char* item : items) box->addItem(QString::fromUtf8(item));
  return box;
}

// QSpinBox clamps any later setValue into min..max, so model values outside the range show
// clamped.
QSpinBox* Spin(QWidget* parent, const QString& name, int min, int max) {
  auto* box = Named(new QSpinBox(parent), name);
  box->setRange(min, max);
  return box;
}

// The caption doubles as the object name.
QCheckBox* Check(QWidget* parent, const QString& caption) {
  return Named(new QCheckBox(caption, parent), caption);
}

/// Sets a widget's value without raising the change handlers of the window.
void SetCombo(QComboBox* box, int index) {
  // With signals blocked, currentIndexChanged is not emitted; the activated signal the dialog
  // listens to fires only on user choice anyway.
  const QSignalBlocker block(box);
  box->setCurrentIndex(index);
}

// Refills a combo from the model's items, index and enabled flag. Signals stay blocked so clear
// and addItem raise no handler; an ItemIndex of -1 leaves the box with no current item.
void FillCombo(QComboBox* box, const TComboModel& model) {
  const QSignalBlocker block(box);
  box->clear();
  for (const std::string& item : model.Items) box->addItem(Q(item));
  box->setCurrentIndex(model.ItemIndex);
  box->setEnabled(model.Enabled);
}

}  // namespace

// ---------------------------------------------------------------- FontPicker

FontPicker::FontPicker(const QString& caption, QWidget* parent) : QWidget(parent) {
  // A text-only tool button whose instant popup menu edits FFont: each action changes the font,
  // redraws the button through Show and, when set, passes the new font to OnChanged.
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The caption becomes the button's name; its visible text is set by Show.
  FButton = Named(new QToolButton(this), caption);
  FButton->setPopupMode(QToolButton::InstantPopup);
  FButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
  FButton->setMinimumWidth(180);
  auto* menu = new QMenu(FButton);
  menu->addAction(QStringLiteral("Schrift..."), this, [this] {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, ToQFont(FFont), this, QStringLiteral("Schrift"));
    // The font dialog was cancelled: the font and the button stay as they were.
    if (!ok) return;
    FFont.Name = S(chosen.family());
    // pointSize() returns -1 for a font sized in pixels, so the stored size is kept at 1 or more.
    FFont.Size = std::max(1, chosen.pointSize());
    FFont.Bold = chosen.bold();
    FFont.Italic = chosen.italic();
    FFont.Underline = chosen.underline();
    FFont.StrikeOut = chosen.strikeOut();
    Show();
    if (OnChanged) OnChanged(FFont);
  });
  menu->addAction(QStringLiteral("Schriftfarbe..."), this, [this] {
    const QColor color = QColorDialog::getColor(ToQColor(FFont.Color), this, QStringLiteral("Schriftfarbe"));
    // An invalid colour means the colour dialog was cancelled.
    if (!color.isValid()) return;
    FFont.Color = FromQColor(color);
    Show();
    if (OnChanged) OnChanged(FFont);
  });
  menu->addAction(QStringLiteral("Hintergrundfarbe..."), this, [this] {
    const QColor color =
        QColorDialog::getColor(ToQColor(FFont.BackgroundColor), this, QStringLiteral("Hintergrundfarbe"));
    if (!color.isValid()) return;
    FFont.BackgroundColor = FromQColor(color);
    // A chosen background would not show while the transparent flag stays set, so choosing one
    // clears it.
    FFont.BackgroundTransparent = false;
    Show();
    if (OnChanged) OnChanged(FFont);
  });
  menu->addAction(QStringLiteral("Hintergrund transparent"), this, [this] {
    // Only the flag changes; BackgroundColor is kept and shows again once a background colour is
    // chosen.
    FFont.BackgroundTransparent = true;
    Show();
    if (OnChanged) OnChanged(FFont);
  });
  FButton->setMenu(menu);
  layout->addWidget(FButton);
  // Shows the default-constructed font until SetFont is called.
  Show();
}

// Unlike the menu actions this does not call OnChanged, so the dialog can load fonts into pickers
// without raising its change handlers.
void FontPicker::SetFont(const TExportFont& font) {
  FFont = font;
  Show();
}

void FontPicker::Show() {
  // Caption such as "Arial, 12 pt", built from the name and the unclamped size.
  QString text = Q(FFont.Name) + QStringLiteral(", %1 pt").arg(FFont.Size);
  FButton->setText(text);
  QFont shown = ToQFont(FFont);
  // The button draws the font at 6..14 pt so it keeps a usable size: a 72 pt font shows at 14, a 4
  // pt font at 6, while the caption still says 72 or 4.
  shown.setPointSize(std::clamp(FFont.Size, 6, 14));
  FButton->setFont(shown);
  QPalette palette = FButton->palette();
  palette.setColor(QPalette::ButtonText, ToQColor(FFont.Color));
  // The background colour is applied only when not transparent, and auto fill follows the same
  // flag, so a transparent font shows the button's normal background.
  if (!FFont.BackgroundTransparent) palette.setColor(QPalette::Button, ToQColor(FFont.BackgroundColor));
  FButton->setPalette(palette);
  FButton->setAutoFillBackground(!FFont.BackgroundTransparent);
}

// ---------------------------------------------------------------- ExportDialog

ExportDialog::ExportDialog(TExportAssi& assi, ExportServices& services, TLmPrintTool& printTool,
                           IMessages& messages, QWidget* parent, TPreviewScheduler::Clock clock,
                           const TCommandLine* commandLine)
    : QDialog(parent),
      FModel(assi, services, printTool, messages),
      FScheduler(clock ? std::move(clock) : TPreviewScheduler::Clock(SteadyMs)),
      FMessages(messages),
      FServices(services) {
  // Window caption comes from the assistant's settings through ExportWindowCaption.
  setWindowTitle(Q(ExportWindowCaption(assi)));
  setSizeGripEnabled(true);
  // Without a clipboard in the services the dialog owns a QtClipboard and lends its pointer; the
  // destructor takes the pointer back if it is still this one.
  if (!FServices.Clipboard) {
    FClipboard = std::make_unique<QtClipboard>();
    FServices.Clipboard = FClipboard.get();
  }

  // All pages are built before ShowState runs, because the Show methods touch widgets on every
  // page.
  FPages = Named(new QTabWidget(this), QStringLiteral("Seiten"));
  FFormatPage = BuildFormatPage();
  FFieldsPage = BuildFieldsPage();
  FCsvPage = BuildCsvPage();
  FPdfPage = BuildPdfPage();
  FHtmlPage = BuildHtmlPage();
  FTxtPage = BuildTxtPage();
  FPrinterPage = BuildPrinterPage();
  FFontPage = BuildFontPage();
  FHeadFootPage = BuildHeadFootPage();
  // ShowFormat finds tabs by indexOf and hides them by the view, so the order here sets only what
  // the user sees and which tab is index 0.
  FPages->addTab(FFormatPage, QStringLiteral("Format"));
  FPages->addTab(FFieldsPage, QStringLiteral("Felder"));
  FPages->addTab(FCsvPage, QStringLiteral("CSV-Optionen"));
  FPages->addTab(FPdfPage, QStringLiteral("PDF-Optionen"));
  FPages->addTab(FHtmlPage, QStringLiteral("HTML-Optionen"));
  FPages->addTab(FTxtPage, QStringLiteral("Txt-Optionen"));
  FPages->addTab(FPrinterPage, QStringLiteral("Seite"));
  FPages->addTab(FFontPage, QStringLiteral("Schrift"));
  FPages->addTab(FHeadFootPage, QStringLiteral("Kopf-/Fußzeile"));

  // Stretch 0 for the pages and 1 for the preview, so widening the dialog widens only the preview.
  auto* splitter = new QSplitter(this);
  splitter->addWidget(FPages);
  splitter->addWidget(BuildPreviewPanel());
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);

  // --- bottom row
  FProfileButton = Named(new QPushButton(QStringLiteral("&Vorlagen"), this), QStringLiteral("Vorlagen"));
  // Left empty here; BuildProfileMenu fills it once the model is open.
  FProfileMenu = new QMenu(FProfileButton);
  FProfileButton->setMenu(FProfileMenu);
  FProgress = Named(new QProgressBar(this), QStringLiteral("Fortschritt"));
  // Hidden until SetRunning(true).
  FProgress->setVisible(false);
  FExportButton = MakeButton(QStringLiteral("&Exportieren"), this, [this] { StartExport(); });
  // Default button, so Enter in most fields starts the export.
  FExportButton->setDefault(true);
  // reject goes through done, which ignores the request while an export runs.
  FCloseButton = MakeButton(QStringLiteral("S&chließen"), this, [this] { reject(); });
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(FProfileButton);
  bottom->addWidget(FProgress, 1);
  bottom->addStretch();
  bottom->addWidget(FExportButton);
  bottom->addWidget(FCloseButton);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter, 1);
  layout->addLayout(bottom);

  // --- the preview's timing
  FScheduler.OnRefresh = [this] { RunPreview(); };
  FScheduler.OnCancel = [this] { FModel.CancelPreview(); };
  FScheduler.OnLoading = [this](bool loading) { FLoading->setVisible(loading); };
  FScheduler.OnManualHint = [this](const std::string& hint) {
    FStartLabel->setText(Q(hint));
    FPreviewStack->setCurrentWidget(FStartLabel);
  };
  // Parented to the dialog; done stops it so no tick reaches a closed model.
  FTimer = new QTimer(this);
  FTimer->setInterval(kTickMs);
  connect(FTimer, &QTimer::timeout, this, [this] { FScheduler.Tick(); });

  // Whenever the model reports a loaded state, every widget is refreshed from it.
  FModel.OnStateLoaded = [this] { ShowState(); };
  // Field edits request a refresh through Changed, which ignores them while a Show method is
  // running.
  FModel.Fields.OnChanged = [this] { Changed(); };
  // Open loads the model's state, which BuildProfileMenu and ShowState then read, so it must run
  // first.
  FModel.Open(commandLine);
  BuildProfileMenu();
  // The order matters: the auto preview flag goes to the scheduler, the widgets show the loaded
  // state, the first tab is chosen, the scheduler is marked initialised, the timer starts and the
  // first refresh is requested.
  FScheduler.SetAutoPreview(FModel.Settings.AutoPreview);
  ShowState();
  FPages->setCurrentIndex(0);
  FScheduler.SetInitialised(true);
  FTimer->start();
  FScheduler.RequestRefresh();
  // Initial size; the size grip allows changing it.
  resize(1100, 680);
}

// done sets FClosed after closing the model, so Close runs once whether the dialog was closed
// through done or only destroyed.
ExportDialog::~ExportDialog() {
  if (!FClosed) FModel.Close();
  // Clears the lent pointer so the services are not left pointing at the QtClipboard this
  // destructor is about to free; a clipboard set by someone else is left alone.
  if (FClipboard && FServices.Clipboard == FClipboard.get()) FServices.Clipboard = nullptr;
}

// Every close path (Close button, Escape, window close, accept after export) passes here. While an
// export runs the request is dropped; StartExport defers its own accept until the run is over.
void ExportDialog::done(int result) {
  if (FRunning) return;  // the run ends first
  // FClosed keeps Close from running twice, here and in the destructor.
  if (!FClosed) {
    FClosed = true;
    FTimer->stop();
    FModel.Close();
  }
  QDialog::done(result);
}

// Programmatic widget updates happen with FUpdating set and must not schedule previews.
void ExportDialog::Changed() {
  if (FUpdating) return;
  FScheduler.RequestRefresh();
}

// ---------------------------------------------------------------- pages

QWidget* ExportDialog::BuildFormatPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* formatLabel = new QLabel(QStringLiteral("&Format"), page);
  FFormatList = Named(new QListWidget(page), QStringLiteral("Format"));
  formatLabel->setBuddy(FFormatList);
  // Rows follow ExportFormatList, and ChooseFormat and ShowFormat map rows to formats by that same
  // index.
  for (TExpFormat format : ExportFormatList()) FFormatList->addItem(QString::fromUtf8(ExpFormatToCaption(format)));
  // Tall enough for every format plus one spare row and 8 px, so the list does not scroll: with 20
  // px rows and 8 formats the cap is 20 * 9 + 8 = 188 px.
  FFormatList->setMaximumHeight(FFormatList->sizeHintForRow(0) * (FFormatList->count() + 1) + 8);
  // ShowFormat's setCurrentRow also fires this signal; ChooseFormat returns while FUpdating is
  // set.
  connect(FFormatList, &QListWidget::currentRowChanged, this, [this](int row) { ChooseFormat(row); });
  layout->addWidget(formatLabel);
  layout->addWidget(FFormatList);

  FTarget = Named(new QGroupBox(QStringLiteral("Ziel"), page), QStringLiteral("Ziel"));
  auto* target = new QGridLayout(FTarget);
  FClipboardOption = Named(new QRadioButton(QStringLiteral("&Zwischenablage"), FTarget), QStringLiteral("Zwischenablage"));
  FFileOption = Named(new QRadioButton(QStringLiteral("&Datei"), FTarget), QStringLiteral("Datei"));
  FDestination = Named(new QComboBox(FTarget), QStringLiteral("Zieldatei"));
  // Editable for typed paths; NoInsert keeps typed text out of the drop-down, whose entries
  // ShowFormat rebuilds from DestFileHistory.
  FDestination->setEditable(true);
  FDestination->setInsertPolicy(QComboBox::NoInsert);
  FDestination->setMinimumContentsLength(30);
  FBrowse = MakeButton(QStringLiteral("..."), FTarget, [this] { BrowseDestination(); });
  FBrowse->setAccessibleName(QStringLiteral("Zieldatei wählen"));
  FBrowse->setToolTip(QStringLiteral("Zieldatei wählen"));
  // Inserts the assistant's destination folder through the model, then shows the new destination
  // and requests a refresh; ShowFormat hides the button when DestDir is empty.
  FDestDir = MakeButton(QStringLiteral("O"), FTarget, [this] {
    FModel.InsertDestDir();
    ShowFormat();
    Changed();
  });
  FDestDir->setAccessibleName(QStringLiteral("Zielordner einfügen"));
  FDestDir->setToolTip(QStringLiteral("Zielordner einfügen"));
  FBrowse->setMaximumWidth(32);
  FDestDir->setMaximumWidth(32);
  FOpenAfter = Check(FTarget, QStringLiteral("Datei öffnen nach Export"));
  FPrintAfter = Check(FTarget, QStringLiteral("Datei drucken nach Export"));
  FOverwritePrompt = Check(FTarget, QStringLiteral("Überschreiben von Dateien mit Bestätigung"));
  // Radio buttons and check boxes span all three columns; row 2 holds the destination box and its
  // two 32 px buttons.
  target->addWidget(FClipboardOption, 0, 0, 1, 3);
  target->addWidget(FFileOption, 1, 0, 1, 3);
  target->addWidget(FDestination, 2, 0);
  target->addWidget(FBrowse, 2, 1);
  target->addWidget(FDestDir, 2, 2);
  target->addWidget(FOpenAfter, 3, 0, 1, 3);
  target->addWidget(FPrintAfter, 4, 0, 1, 3);
  target->addWidget(FOverwritePrompt, 5, 0, 1, 3);
  layout->addWidget(FTarget);
  // The two radio buttons share a parent and are auto-exclusive, so choosing "Datei" turns this
  // one off and the handler runs with false; one connection covers both.
  connect(FClipboardOption, &QRadioButton::toggled, this, [this](bool on) {
    if (FUpdating) return;
    FModel.SetCopyToClipboard(on);
    ShowFormat();
    Changed();
  });
  // Stores every text change, including typing, without requesting a refresh; StartExport reads
  // the box again before running.
  connect(FDestination, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    if (FUpdating) return;
    FModel.Settings.Destination = S(text);
  });
  // These three store the value unguarded; ShowState's setChecked only writes back the value it
  // just read from the settings.
  connect(FOpenAfter, &QCheckBox::toggled, this, [this](bool on) { FModel.Settings.OpenAfterExport = on; });
  connect(FPrintAfter, &QCheckBox::toggled, this, [this](bool on) { FModel.Settings.PrintAfterExport = on; });
  connect(FOverwritePrompt, &QCheckBox::toggled, this, [this](bool on) { FModel.Settings.OverwritePrompt = on; });

  auto* options = Named(new QGroupBox(QStringLiteral("Optionen"), page), QStringLiteral("Optionen"));
  auto* form = new QFormLayout(options);
  FCloseAfter = Check(options, QStringLiteral("Fenster schließen nach Export"));
  form->addRow(FCloseAfter);
  // One to 99 copies; shown only when the view asks for copies.
  FCopies = Spin(options, QStringLiteral("Exemplare"), 1, 99);
  FCopiesLabel = new QLabel(QStringLiteral("E&xemplare"), options);
  FCopiesLabel->setBuddy(FCopies);
  form->addRow(FCopiesLabel, FCopies);
  // The chosen index is stored as ImageFormatIndex, so the item order must stay as the model
  // expects.
  FImageFormat = Combo(options, QStringLiteral("Bildformat"), {"BMP", "EMF", "GIF", "JPEG", "PNG", "WMF"});
  FImageFormatLabel = new QLabel(QStringLiteral("&Bildformat"), options);
  FImageFormatLabel->setBuddy(FImageFormat);
  form->addRow(FImageFormatLabel, FImageFormat);
  layout->addWidget(options);
  layout->addStretch();
  connect(FCloseAfter, &QCheckBox::toggled, this, [this](bool on) { FModel.Settings.CloseAfterExport = on; });
  connect(FCopies, &QSpinBox::valueChanged, this, [this](int value) { FModel.Settings.Copies = value; });
  // Guarded because ShowState sets the index with FUpdating on.
  connect(FImageFormat, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (FUpdating) return;
    FModel.Settings.ImageFormatIndex = index;
    FModel.ChooseFormat(FModel.Settings.ExpFormat);  // the extension follows
    ShowFormat();
    Changed();
  });
  return page;
}

QWidget* ExportDialog::BuildFieldsPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(QStringLiteral("Markierte Felder in der angegebenen Reihenfolge ausgegeben"), page));
  FFilter = Named(new QLineEdit(page), QStringLiteral("Suchen"));
  FFilter->setPlaceholderText(QStringLiteral("Suchen..."));
  FFilter->setClearButtonEnabled(true);
  layout->addWidget(FFilter);
  // Filters the model's field list and redraws; ShowFields rebuilds the items when the count
  // changes.
  connect(FFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
    FModel.Fields.FilterFields(S(text));
    ShowFields();
  });

  FFieldList = Named(new QTreeWidget(page), QStringLiteral("Felder"));
  // Columns 1 to 3 are hidden or shown by ShowFormat with the same flags as their editors.
  FFieldList->setColumnCount(4);
  FFieldList->setHeaderLabels({QStringLiteral("Beschriftung"), QStringLiteral("Ausrichtung"),
                               QStringLiteral("Breite Zeichen"), QStringLiteral("Breite mm")});
  FFieldList->setRootIsDecorated(false);
  FFieldList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // No in-place editing; the editors below the list change the selected fields.
  FFieldList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(FFieldList, 1);
  // Sends the selected rows in list order to the model, row i being item i of the model's field
  // list; ShowFields sets selections with FUpdating on, so its changes are ignored here.
  // FAlignmentEdited is cleared for the new selection.
  connect(FFieldList, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (FUpdating) return;
    std::vector<int> selected;
    for (int i = 0; i < FFieldList->topLevelItemCount(); ++i)
      if (FFieldList->topLevelItem(i)->isSelected()) selected.push_back(i);
    FModel.Fields.Select(selected);
    FAlignmentEdited = false;
    ShowFieldEditors();
  });
  // itemChanged also fires for text changes, and ShowFields sets texts under FUpdating; only a
  // user's check box toggle in column 0 reaches the model.
  connect(FFieldList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (FUpdating || column != 0) return;
    FModel.Fields.SetChecked(FFieldList->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
  });

  auto* editors = new QGridLayout;
  auto* captionLabel = new QLabel(QStringLiteral("Beschrif&tung"), page);
  FCaption = Named(new QLineEdit(page), QStringLiteral("Beschriftung"));
  captionLabel->setBuddy(FCaption);
  FCaptionMenu = Named(new QToolButton(page), QStringLiteral("Beschriftung einfügen"));
  FCaptionMenu->setText(QStringLiteral("..."));
  FCaptionMenu->setPopupMode(QToolButton::InstantPopup);
  auto* captionMenu = new QMenu(FCaptionMenu);
  // setText does not emit textEdited, so menu-filled captions reach the model through the
  // textChanged handler below.
  captionMenu->addAction(QStringLiteral("Standard Beschriftung eintragen"), this,
                         [this] { FCaption->setText(Q(FModel.Fields.DefaultCaption())); });
  captionMenu->addAction(QStringLiteral("Feldnamen eintragen"), this,
                         [this] { FCaption->setText(Q(FModel.Fields.FieldNameCaption())); });
  FCaptionMenu->setMenu(captionMenu);
  // textEdited fires only for typing; ShowFields then redraws the list, and ShowFieldEditors
  // leaves the edited text untouched.
  connect(FCaption, &QLineEdit::textEdited, this, [this](const QString& text) {
    FModel.Fields.EditCaption(S(text));
    ShowFields();
  });
  connect(FCaption, &QLineEdit::textChanged, this, [this](const QString& text) {
    // setText clears isModified, so text set by the caption menu passes and reaches the model;
    // typed text leaves the flag set, and textEdited has already handled it, so a typed edit is
    // not applied twice.
    if (FUpdating || FCaption->isModified()) return;  // typed: handled by textEdited
    FModel.Fields.EditCaption(S(text));
    ShowFields();
  });
  FAlignment = Combo(page, QStringLiteral("Ausrichtung"), {"Linksbündig", "Zentriert", "Rechtsbündig"});
  FAlignmentLabel = new QLabel(QStringLiteral("A&usrichtung"), page);
  FAlignmentLabel->setBuddy(FAlignment);
  // activated fires only on user choice, so ShowFieldEditors' setCurrentIndex never lands here;
  // the index maps through kAlignments.
  connect(FAlignment, &QComboBox::activated, this, [this](int index) {
    if (index < 0) return;
    FModel.Fields.EditAlignment(kAlignments[index]);
    ShowFields();
  });
  FWidthMM = Spin(page, QStringLiteral("Breite in mm"), 0, 9999);
  FWidthMMLabel = new QLabel(QStringLiteral("Breite in &mm"), page);
  FWidthMMLabel->setBuddy(FWidthMM);
  // valueChanged also fires for ShowFieldEditors' setValue, hence the FUpdating guard; the same
  // holds for the width in characters.
  connect(FWidthMM, &QSpinBox::valueChanged, this, [this](int value) {
    if (FUpdating) return;
    FModel.Fields.EditWidthInMM(value);
    ShowFields();
  });
  FWidthChars = Spin(page, QStringLiteral("Breite in Zeichen"), 0, 9999);
  FWidthCharsLabel = new QLabel(QStringLiteral("Breite in &Zeichen"), page);
  FWidthCharsLabel->setBuddy(FWidthChars);
  connect(FWidthChars, &QSpinBox::valueChanged, this, [this](int value) {
    if (FUpdating) return;
    FModel.Fields.EditWidthInChars(value);
    ShowFields();
  });
  editors->addWidget(captionLabel, 0, 0);
  editors->addWidget(FCaption, 0, 1);
  editors->addWidget(FCaptionMenu, 0, 2);
  editors->addWidget(FAlignmentLabel, 1, 0);
  editors->addWidget(FAlignment, 1, 1);
  editors->addWidget(FWidthMMLabel, 2, 0);
  editors->addWidget(FWidthMM, 2, 1);
  editors->addWidget(FWidthCharsLabel, 3, 0);
  editors->addWidget(FWidthChars, 3, 1);
  layout->addLayout(editors);

  auto* tools = new QHBoxLayout;
  FFirstLineLabel = new QLabel(QStringLiteral("In erster Zeile ausgeben"), page);
  // The index is cast straight to TFieldNamesDisplayType, so the item order must match that enum's
  // values.
  FFirstLine = Combo(page, QStringLiteral("In erster Zeile ausgeben"), {"Nichts", "Feldname", "Feldbeschriftung"});
  FFirstLineLabel->setBuddy(FFirstLine);
  connect(FFirstLine, &QComboBox::currentIndexChanged, this, [this](int index) {
    // An index of -1 means the box was cleared and is not a valid display type.
    if (FUpdating || index < 0) return;
    FModel.Settings.FieldNamesDisplayType = static_cast<TFieldNamesDisplayType>(index);
    Changed();
  });
  // The list is redrawn only when MoveSelected returns true; FModel.Fields.OnChanged, set in the
  // constructor, is what requests a refresh.
  FUp = MakeButton(QStringLiteral("▲"), page, [this] {
    if (FModel.Fields.MoveSelected(true)) ShowFields();
  });
  FUp->setAccessibleName(QStringLiteral("Ausgewählte Felder nach oben verschieben"));
  FUp->setToolTip(FUp->accessibleName());
  FDown = MakeButton(QStringLiteral("▼"), page, [this] {
    if (FModel.Fields.MoveSelected(false)) ShowFields();
  });
  FDown->setAccessibleName(QStringLiteral("Ausgewählte Felder nach unten verschieben"));
  FDown->setToolTip(FDown->accessibleName());
  auto* more = Named(new QPushButton(QStringLiteral("Mehr..."), page), QStringLiteral("Mehr..."));
  auto* moreMenu = new QMenu(more);
  moreMenu->addAction(QStringLiteral("Alle markieren"), this, [this] { FModel.Fields.CheckAll(true); ShowFields(); });
  moreMenu->addAction(QStringLiteral("Keine markieren"), this, [this] { FModel.Fields.CheckAll(false); ShowFields(); });
  moreMenu->addAction(QStringLiteral("Ausgewählte markieren"), this, [this] { FModel.Fields.CheckSelected(true); ShowFields(); });
  moreMenu->addAction(QStringLiteral("Ausgewählte nicht markieren"), this, [this] { FModel.Fields.CheckSelected(false); ShowFields(); });
  moreMenu->addSeparator();
  // Builds an ini reader for the assistant's settings file and resets the fields from the export
  // section; the list is redrawn only when Reset returns true.
  moreMenu->addAction(QStringLiteral("Zurücksetzen..."), this, [this] {
    TLmIni ini(FModel.Assi().IniFileName, FModel.Assi().IniFormat, &FMessages);
    if (FModel.Fields.Reset(ini, std::string(kExportSettingsSection))) ShowFields();
  });
  more->setMenu(moreMenu);
  tools->addWidget(FFirstLineLabel);
  tools->addWidget(FFirstLine);
  FPositionLabel = new QLabel(QStringLiteral("Position"), page);
  tools->addWidget(FPositionLabel);
  tools->addWidget(FUp);
  tools->addWidget(FDown);
  tools->addStretch();
  tools->addWidget(more);
  layout->addLayout(tools);
  // WidgetShortcut context limits Ctrl+A to the field list while it has focus; the resulting
  // selection reaches the model through itemSelectionChanged.
  auto* selectAll = new QAction(FFieldList);
  selectAll->setShortcut(QKeySequence::SelectAll);
  selectAll->setShortcutContext(Qt::WidgetShortcut);
  connect(selectAll, &QAction::triggered, FFieldList, &QTreeWidget::selectAll);
  FFieldList->addAction(selectAll);
  return page;
}

QWidget* ExportDialog::BuildCsvPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  // k = 0 edits the settings for export to a file, k = 1 those for the clipboard.
  const QString titles[2] = {QStringLiteral("Export in Datei"), QStringLiteral("Export in Zwischenablage")};
  for (int k = 0; k < 2; ++k) {
    auto* group = Named(new QGroupBox(titles[k], page), titles[k]);
    auto* form = new QFormLayout(group);
    // Used only to list the template names while building; the handlers find the frame through
    // frameOf.
    TCsvSepFrame& frame = k == 0 ? FModel.Settings.CsvFile : FModel.Settings.CsvClipboard;
    FCsvTemplate[k] = Add(form, QStringLiteral("Vorlage"), new QComboBox(group));
    for (const std::string& name : frame.TemplateNames()) FCsvTemplate[k]->addItem(Q(name));
    FCsvSepField[k] = Add(form, QStringLiteral("Feldtrennzeichen"), new QLineEdit(group));
    FCsvSepText[k] = Add(form, QStringLiteral("Texttrennzeichen"), new QLineEdit(group));
    // Picks the file or clipboard frame from the captured k each time a handler runs.
    auto frameOf = [this, k]() -> TCsvSepFrame& {
      return k == 0 ? FModel.Settings.CsvFile : FModel.Settings.CsvClipboard;
    };
    // A chosen template changes both separators, so the whole state is shown again before the
    // refresh request.
    connect(FCsvTemplate[k], &QComboBox::activated, this, [this, k, frameOf](int index) {
      frameOf().ChooseTemplate(index);
      ShowState();
      Changed();
      (void)k;
    });
    // After a typed separator the template combo shows whatever TemplateIndex now reports, with
    // its signals blocked so the choice does not reapply a template.
    connect(FCsvSepField[k], &QLineEdit::textEdited, this, [this, k, frameOf](const QString& text) {
      frameOf().EditSepField(S(text));
      SetCombo(FCsvTemplate[k], frameOf().TemplateIndex());
      Changed();
    });
    connect(FCsvSepText[k], &QLineEdit::textEdited, this, [this, k, frameOf](const QString& text) {
      frameOf().EditSepText(S(text));
      SetCombo(FCsvTemplate[k], frameOf().TemplateIndex());
      Changed();
    });
    layout->addWidget(group);
  }
  auto* options = Named(new QGroupBox(QStringLiteral("Optionen"), page), QStringLiteral("Optionen"));
  auto* form = new QFormLayout(options);
  FCsvReplace = Check(options, QStringLiteral("Zeilenumbrüche in Feldern ersetzen durch"));
  FCsvReplaceWith = Named(new QLineEdit(options), QStringLiteral("Ersatz für Zeilenumbrüche"));
  // The replacement for line breaks is limited to 10 characters.
  FCsvReplaceWith->setMaxLength(10);
  form->addRow(FCsvReplace, FCsvReplaceWith);
  FEncoding = Add(form, QStringLiteral("Zeichenkodierung"), new QComboBox(options));
  // The index is cast straight to CsvEncoding here and back in ShowState, so the list order must
  // match the enum's values.
  for (CsvEncoding e : {CsvEncoding::Utf8, CsvEncoding::Utf8NoBom, CsvEncoding::Ansi})
    FEncoding->addItem(QString::fromUtf8(CsvEncodingCaption(e)));
  connect(FCsvReplace, &QCheckBox::toggled, this, [this](bool on) {
    FModel.Settings.CsvReplaceLB = on;
    Changed();
  });
  connect(FCsvReplaceWith, &QLineEdit::textEdited, this, [this](const QString& text) {
    FModel.Settings.CsvReplaceLbWith = S(text);
    Changed();
  });
  connect(FEncoding, &QComboBox::activated, this, [this](int index) {
    FModel.Settings.Encoding = static_cast<CsvEncoding>(index);
    Changed();
  });
  layout->addWidget(options);
  layout->addStretch();
  return page;
}

QWidget* ExportDialog::BuildPdfPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* tabs = new QTabWidget(page);
  // The PDF handlers write straight into the print tool's option values and call no Changed, so
  // PDF edits schedule no preview.
  TPdfOptionValues& v = FModel.PrintTool().PdfOptions.Values;

  auto* description = new QWidget(tabs);
  auto* form = new QFormLayout(description);
  FPdfAuthor = Add(form, QStringLiteral("Autor"), new QLineEdit(description));
  FPdfTitle = Add(form, QStringLiteral("Titel"), new QLineEdit(description));
  FPdfSubject = Add(form, QStringLiteral("Thema"), new QLineEdit(description));
  FPdfKeywords = Add(form, QStringLiteral("Stichwörter"), new QPlainTextEdit(description));
  FPdfKeywords->setTabChangesFocus(true);
  FPdfCreationDate = Check(description, QStringLiteral("Erstellungsdatum auf heutiges Datum/Uhrzeit setzen"));
  form->addRow(FPdfCreationDate);
  tabs->addTab(description, QStringLiteral("Beschreibung"));
  connect(FPdfAuthor, &QLineEdit::textEdited, this, [&v](const QString& t) { v.Author = S(t); });
  connect(FPdfTitle, &QLineEdit::textEdited, this, [&v](const QString& t) { v.Title = S(t); });
  connect(FPdfSubject, &QLineEdit::textEdited, this, [&v](const QString& t) { v.Subject = S(t); });
  // Unlike the line edits' textEdited, textChanged also fires when ShowState calls setPlainText,
  // hence the FUpdating guard.
  connect(FPdfKeywords, &QPlainTextEdit::textChanged, this, [this, &v] {
    if (!FUpdating) v.Keywords = S(FPdfKeywords->toPlainText());
  });
  connect(FPdfCreationDate, &QCheckBox::toggled, this, [&v](bool on) { v.UseCreationDate = on; });

  auto* security = new QWidget(tabs);
  auto* secForm = new QFormLayout(security);
  FPdfProtect = Check(security, QStringLiteral("Sicherheitsfunktionen aktiv"));
  secForm->addRow(FPdfProtect);
  FPdfOwnerPassword = Add(secForm, QStringLiteral("Eigentümer-Passwort (Zum Öffnen mit allen Rechten)"), new QLineEdit(security));
  FPdfUserPassword = Add(secForm, QStringLiteral("Benutzerpasswort (Zum Öffnen mit beschränkten Rechten)"), new QLineEdit(security));
  // Both passwords are masked while typed.
  FPdfOwnerPassword->setEchoMode(QLineEdit::Password);
  FPdfUserPassword->setEchoMode(QLineEdit::Password);
  auto* allow = Named(new QGroupBox(QStringLiteral("Benutzer dürfen"), security), QStringLiteral("Benutzer dürfen"));
  auto* allowLayout = new QVBoxLayout(allow);
  // Parallel to allowValues: caption i toggles value i, and ShowState lists the same seven values
  // in the same order.
  const char* allowCaptions[7] = {"Drucken", "Inhalte (Text/Grafik) kopieren", "Dokument ändern",
                                  "Kommentare hinzufügen/ändern, Formularfelder ausfüllen",
                                  "Text/Grafiken extrahieren", "Seiten bearbeiten (drehen, einfügen, löschen)",
                                  "Kommentare ausfüllen"};
  bool* allowValues[7] = {&v.AllowPrint, &v.AllowCopy, &v.AllowModify, &v.AllowModifyAnno,
                          &v.AllowExtractInfo, &v.AllowAssemble, &v.AllowFillAnnotation};
  for (int i = 0; i < 7; ++i) {
    FPdfAllow[i] = Check(allow, QString::fromUtf8(allowCaptions[i]));
    allowLayout->addWidget(FPdfAllow[i]);
    bool* value = allowValues[i];
    // Each box holds a pointer to its own flag, so one loop wires all seven.
    connect(FPdfAllow[i], &QCheckBox::toggled, this, [value](bool on) { *value = on; });
  }
  secForm->addRow(allow);
  tabs->addTab(security, QStringLiteral("Sicherheit"));
  connect(FPdfProtect, &QCheckBox::toggled, this, [&v](bool on) { v.ProtectionEnabled = on; });
  connect(FPdfOwnerPassword, &QLineEdit::textEdited, this, [&v](const QString& t) { v.OwnerPassword = S(t); });
  connect(FPdfUserPassword, &QLineEdit::textEdited, this, [&v](const QString& t) { v.UserPassword = S(t); });

  auto* options = new QWidget(tabs);
  auto* optForm = new QFormLayout(options);
  // Add renames the unnamed box "Kompression"; index 0 ("Nein") or 1 ("Ja") is stored as the
  // compression value.
  FPdfCompression = Add(optForm, QStringLiteral("Kompression"), Combo(options, {}, {"Nein", "Ja"}));
  connect(FPdfCompression, &QComboBox::activated, this, [&v](int index) { v.Compression = index; });
  auto* quality = new QWidget(options);
  auto* qualityRow = new QHBoxLayout(quality);
  qualityRow->setContentsMargins(0, 0, 0, 0);
  FPdfJpegQuality = Named(new QSlider(Qt::Horizontal, quality), QStringLiteral("JPEG-Qualität"));
  FPdfJpegQuality->setRange(1, 100);
  FPdfJpegQualityLabel = new QLabel(quality);
  qualityRow->addWidget(new QLabel(QStringLiteral("höchste Kompression"), quality));
  qualityRow->addWidget(FPdfJpegQuality, 1);
  qualityRow->addWidget(new QLabel(QStringLiteral("höchste Qualität"), quality));
  qualityRow->addWidget(FPdfJpegQualityLabel);
  auto* qualityLabel = new QLabel(QStringLiteral("JPEG-Qualität"), options);
  qualityLabel->setBuddy(FPdfJpegQuality);
  optForm->addRow(qualityLabel, quality);
  // The percentage label follows every value, including ShowState's, while the option is stored
  // only for user changes.
  connect(FPdfJpegQuality, &QSlider::valueChanged, this, [this, &v](int value) {
    FPdfJpegQualityLabel->setText(QStringLiteral("%1 %").arg(value));
    if (!FUpdating) v.JPEGQuality = value;
  });
  FPdfImagesToJpeg = Check(options, QStringLiteral("BMP-Bilder als JPEG speichern (PDF wird kleiner)"));
  FPdfResampleJpeg = Check(options, QStringLiteral("Qualität von JPEG-Quelldateien ändern"));
  optForm->addRow(FPdfImagesToJpeg);
  optForm->addRow(FPdfResampleJpeg);
  connect(FPdfImagesToJpeg, &QCheckBox::toggled, this, [&v](bool on) { v.ImagesToJPEG = on; });
  connect(FPdfResampleJpeg, &QCheckBox::toggled, this, [&v](bool on) { v.ResampleJPEG = on; });
  tabs->addTab(options, QStringLiteral("Optionen"));
  layout->addWidget(tabs);
  return page;
}

QWidget* ExportDialog::BuildHtmlPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  // Splits the editor text at line breaks: "a\nb" gives {"a", "b"}, and empty text gives no lines
  // at all, so ShowState later shows the default template for an emptied editor.
  auto lines = [](const QString& text) {
    std::vector<std::string> out;
    if (text.isEmpty()) return out;
    for (const QString& line : text.split(QLatin1Char('\n'))) out.push_back(S(line));
    return out;
  };
  for (int k = 0; k < 2; ++k) {
    const QString name = k == 0 ? QStringLiteral("Head") : QStringLiteral("Foot");
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(name, page);
    auto* edit = Named(new QPlainTextEdit(page), name);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setTabChangesFocus(true);
    label->setBuddy(edit);
    (k == 0 ? FHtmlHead : FHtmlFoot) = edit;
    // After the user confirms, fills the editor with the default for the assistant's HTML template
    // ID; setPlainText raises textChanged, which stores the lines and requests a refresh.
    auto* standard = MakeButton(QStringLiteral("Standard"), page, [this, k, name, edit] {
      if (!FMessages.Ask("Standard " + S(name) + " eintragen und vorhandenen Angaben überschreiben?")) return;
      const int id = FModel.Assi().HtmlTemplateID;
      edit->setPlainText(Q(k == 0 ? DefaultHtmlHead(id) : DefaultHtmlFoot(id)));
    });
    standard->setAccessibleName(QStringLiteral("Standard ") + name);
    row->addWidget(label);
    row->addStretch();
    row->addWidget(standard);
    layout->addLayout(row);
    layout->addWidget(edit, 1);
    // Ignored during ShowState, so a default shown for empty settings is not written back until
    // the user edits it.
    connect(edit, &QPlainTextEdit::textChanged, this, [this, k, edit, lines] {
      if (FUpdating) return;
      (k == 0 ? FModel.Settings.HtmlHead : FModel.Settings.HtmlFoot) = lines(edit->toPlainText());
      Changed();
    });
  }
  return page;
}

QWidget* ExportDialog::BuildTxtPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  FTxtBlank = Check(page, QStringLiteral("Leerzeichen zwischen Spalten"));
  layout->addWidget(FTxtBlank);
  layout->addStretch();
  connect(FTxtBlank, &QCheckBox::toggled, this, [this](bool on) {
    FModel.Settings.TxtBlankBetweenCols = on;
    Changed();
  });
  return page;
}

QWidget* ExportDialog::BuildPrinterPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  // The printer and page handlers capture this reference to the model's print tool.
  TLmPrintTool& tool = FModel.PrintTool();

  FPrinterGroup = Named(new QGroupBox(QStringLiteral("Drucker"), page), QStringLiteral("Drucker"));
  auto* printerForm = new QFormLayout(FPrinterGroup);
  FPrinter = Add(printerForm, QStringLiteral("Drucker"), new QComboBox(FPrinterGroup));
  FBin = Add(printerForm, QStringLiteral("Papierfach"), new QComboBox(FPrinterGroup));
  FDuplex = Add(printerForm, QStringLiteral("Duplex"), new QComboBox(FPrinterGroup));
  // After a printer change ShowPrintTool refills every combo from the tool's models before the
  // refresh request.
  connect(FPrinter, &QComboBox::activated, this, [this, &tool](int index) {
    tool.SelectPrinter(index);
    ShowPrintTool();
    Changed();
  });
  // Paper bin and duplex only store the index and notify the tool; no redraw and no preview
  // refresh follow.
  connect(FBin, &QComboBox::activated, this, [&tool](int index) {
    tool.OutputBinCtrl.ItemIndex = index;
    tool.OutputBinChanged();
  });
  connect(FDuplex, &QComboBox::activated, this, [&tool](int index) {
    tool.DuplexCtrl.ItemIndex = index;
    tool.DuplexChanged();
  });
  layout->addWidget(FPrinterGroup);

  auto* pageGroup = Named(new QGroupBox(QStringLiteral("Seite"), page), QStringLiteral("Seite"));
  auto* pageForm = new QFormLayout(pageGroup);
  FPaper = Add(pageForm, QStringLiteral("Papierformat"), new QComboBox(pageGroup));
  FOrientation = Add(pageForm, QStringLiteral("Orientierung"), new QComboBox(pageGroup));
  // After the paper size or orientation changes, ShowPrintTool redraws the page widgets, the
  // custom size group's enabled state among them.
  connect(FPaper, &QComboBox::activated, this, [this, &tool](int index) {
    tool.PaperSizeCtrl.ItemIndex = index;
    tool.PaperSizeChanged();
    ShowPrintTool();
    Changed();
  });
  connect(FOrientation, &QComboBox::activated, this, [this, &tool](int index) {
    tool.OrientationCtrl.ItemIndex = index;
    tool.OrientationChanged();
    ShowPrintTool();
    Changed();
  });
  layout->addWidget(pageGroup);

  FCustomSize = Named(new QGroupBox(QStringLiteral("Papiergröße mm"), page), QStringLiteral("Papiergröße mm"));
  auto* sizeForm = new QFormLayout(FCustomSize);
  // Custom page sizes run from 5 to 999 mm.
  FPageWidth = Add(sizeForm, QStringLiteral("Breite"), Spin(FCustomSize, {}, 5, 999));
  FPageHeight = Add(sizeForm, QStringLiteral("Höhe"), Spin(FCustomSize, {}, 5, 999));
  // Guarded because ShowPrintTool sets both sizes with FUpdating on.
  connect(FPageWidth, &QSpinBox::valueChanged, this, [this, &tool](int value) {
    if (FUpdating) return;
    tool.PageWidthCtrl = value;
    tool.PaperSizeChanged();
    Changed();
  });
  connect(FPageHeight, &QSpinBox::valueChanged, this, [this, &tool](int value) {
    if (FUpdating) return;
    tool.PageHeightCtrl = value;
    tool.PaperSizeChanged();
    Changed();
  });
  layout->addWidget(FCustomSize);

  auto* margins = Named(new QGroupBox(QStringLiteral("Ränder in mm"), page), QStringLiteral("Ränder in mm"));
  auto* marginForm = new QFormLayout(margins);
  const char* sides[4] = {"Links", "Oben", "Rechts", "Unten"};
  // Index order Links, Oben, Rechts, Unten, the same order in which ShowPrintTool fills FMargins.
  for (int i = 0; i < 4; ++i) {
    FMargins[i] = Add(marginForm, QString::fromUtf8(sides[i]), Spin(margins, {}, 0, 999));
    connect(FMargins[i], &QSpinBox::valueChanged, this, [this, &tool, i](int value) {
      if (FUpdating) return;
      if (i == 0) tool.SetMarginLeft(value);
      if (i == 1) tool.SetMarginTop(value);
      if (i == 2) tool.SetMarginRight(value);
      if (i == 3) tool.SetMarginBottom(value);
      Changed();
    });
  }
  layout->addWidget(margins);

  auto* options = Named(new QGroupBox(QStringLiteral("Optionen"), page), QStringLiteral("Seitenoptionen"));
  auto* optionsForm = new QFormLayout(options);
  FRecordLines = Check(options, QStringLiteral("Line zwischen Datensätzen"));
  optionsForm->addRow(FRecordLines);
  FLineSpacing = Add(optionsForm, QStringLiteral("Zeilenabstand"), Spin(options, {}, 0, 999));
  // The spacing is entered in tenths of a millimetre.
  FLineSpacing->setSuffix(QStringLiteral(" Zehntelmillimeter"));
  // Enabled once here from the assistant's settings; nothing else in the dialog changes it.
  FLineSpacing->setEnabled(FModel.Assi().LineSpacingEnabled);
  connect(FRecordLines, &QCheckBox::toggled, this, [this](bool on) {
    FModel.Settings.RecordLines = on;
    Changed();
  });
  connect(FLineSpacing, &QSpinBox::valueChanged, this, [this](int value) {
    FModel.Settings.LineSpacing = value;
    Changed();
  });
  layout->addWidget(options);
  layout->addStretch();
  return page;
}

QWidget* ExportDialog::BuildFontPage() {
  auto* page = new QWidget(this);
  auto* form = new QFormLayout(page);
  TExportSettings& s = FModel.Settings;
  // Adds a font picker row, labelled either by the widget passed in or by a new label with the
  // caption.
  auto picker = [form, page](const QString& caption, QWidget* label = nullptr) {
    auto* p = new FontPicker(caption, page);
    if (label)
      form->addRow(label, p);
    else
      form->addRow(new QLabel(caption, page), p);
    return p;
  };
  FFontEven = picker(QStringLiteral("Zeilen-Schrift"));
  FUseLinesOdd = Check(page, QStringLiteral("Jede zweite Zeile Schrift"));
  // The odd-line picker is labelled by its check box, which enables it.
  FFontOdd = picker(QStringLiteral("Jede zweite Zeile Schrift"), FUseLinesOdd);
  FFontHeader = picker(QStringLiteral("Kopfzeilen-Schrift"));
  FFontGroup = picker(QStringLiteral("Gruppenkopfzeilen-Schrift"));
  // The picked font passes through PickEvenLineFont; the picker is then reset from
  // Settings.FontLinesEven, so it shows what was stored.
  FFontEven->OnChanged = [this](const TExportFont& font) {
    PickEvenLineFont(FModel.Assi(), FModel.Settings, font);
    FFontEven->SetFont(FModel.Settings.FontLinesEven);
    Changed();
  };
  FFontOdd->OnChanged = [this, &s](const TExportFont& font) {
    s.FontLinesOdd = font;
    Changed();
  };
  FFontHeader->OnChanged = [this, &s](const TExportFont& font) {
    s.FontHeader = font;
    Changed();
  };
  FFontGroup->OnChanged = [this, &s](const TExportFont& font) {
    s.FontGroupHeader = font;
    Changed();
  };
  // Toggles the setting and the odd-line picker together; ShowState sets both the same way.
  connect(FUseLinesOdd, &QCheckBox::toggled, this, [this, &s](bool on) {
    s.UseLinesOdd = on;
    FFontOdd->setEnabled(on);
    Changed();
  });

  FLinks = Named(new QGroupBox(QStringLiteral("Links"), page), QStringLiteral("Links"));
  auto* links = new QVBoxLayout(FLinks);
  FLinkColor = MakeButton(QStringLiteral("Linkfarbe"), FLinks, [this, &s] {
    const QColor color = QColorDialog::getColor(ToQColor(s.LinkColor), this, QStringLiteral("Linkfarbe"));
    if (!color.isValid()) return;
    s.LinkColor = FromQColor(color);
    Changed();
  });
  links->addWidget(FLinkColor);
  // The two link check boxes take their captions from the assistant and stay hidden when a caption
  // is empty.
  const std::string captions[2] = {FModel.Assi().CreateLinks1Caption, FModel.Assi().CreateLinks2Caption};
  for (int k = 0; k < 2; ++k) {
    FLink[k] = Check(FLinks, Q(captions[k]));
    FLink[k]->setVisible(!captions[k].empty());
    links->addWidget(FLink[k]);
    connect(FLink[k], &QCheckBox::toggled, this, [this, &s, k](bool on) {
      (k == 0 ? s.CreateLinks1 : s.CreateLinks2) = on;
      Changed();
    });
  }
  form->addRow(FLinks);
  return page;
}

QWidget* ExportDialog::BuildHeadFootPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  TLmPrintTool& tool = FModel.PrintTool();
  // k = 0 builds the page header group, k = 1 the footer group.
  for (int k = 0; k < 2; ++k) {
    const QString caption = k == 0 ? QStringLiteral("Kopfzeile Text") : QStringLiteral("Fußzeile Text");
    auto* group = Named(new QGroupBox(caption, page), caption);
    auto* grid = new QGridLayout(group);
    FHeadText[k] = Named(new QLineEdit(group), caption);
    FHeadText[k]->setMaxLength(1000);
    // Appends the page number placeholder to the caption in the tool, then shows it; setText
    // raises no textEdited, so the caption is stored here directly.
    auto* variable = MakeButton(QStringLiteral("..."), group, [this, k, &tool] {
      TPrintHeadFoot& hf = k == 0 ? tool.PageHead : tool.PageFoot;
      hf.Caption = AppendPageNumberVariable(hf.Caption, FMessages, tool.PageNumberPlaceholder);
      FHeadText[k]->setText(Q(hf.Caption));
      Changed();
    });
    variable->setAccessibleName(caption + QStringLiteral(": Seitennummer einfügen"));
    variable->setMaximumWidth(32);
    grid->addWidget(FHeadText[k], 0, 0, 1, 3);
    grid->addWidget(variable, 0, 3);
    FHeadStyle[k] = new QWidget(group);
    auto* style = new QFormLayout(FHeadStyle[k]);
    style->setContentsMargins(0, 0, 0, 0);
    // The index is cast straight to THeadFootBorder, so the item order must match the enum's
    // values.
    FHeadBorder[k] = Add(style, QStringLiteral("Rahmen"),
                         Combo(FHeadStyle[k], {}, {"Keiner", "Oben", "Unten", "Oben und unten", "Alle Seiten"}));
    FHeadBorder[k]->setAccessibleName(caption + QStringLiteral(": Rahmen"));
    FHeadAlign[k] = Add(style, QStringLiteral("Ausrichtung"),
                        Combo(FHeadStyle[k], {}, {"Linksbündig", "Zentriert", "Rechtsbündig"}));
    FHeadAlign[k]->setAccessibleName(caption + QStringLiteral(": Ausrichtung"));
    FHeadFont[k] = new FontPicker(caption + QStringLiteral(": Schrift"), FHeadStyle[k]);
    style->addRow(new QLabel(QStringLiteral("Schrift"), FHeadStyle[k]), FHeadFont[k]);
    grid->addWidget(FHeadStyle[k], 1, 0, 1, 4);
    layout->addWidget(group);
    // Resolves the header or footer of the print tool from the captured k.
    auto headFoot = [&tool, k]() -> TPrintHeadFoot& { return k == 0 ? tool.PageHead : tool.PageFoot; };
    connect(FHeadText[k], &QLineEdit::textEdited, this, [this, headFoot](const QString& text) {
      headFoot().Caption = S(text);
      Changed();
    });
    connect(FHeadBorder[k], &QComboBox::activated, this, [this, headFoot](int index) {
      headFoot().Border = static_cast<THeadFootBorder>(index);
      Changed();
    });
    connect(FHeadAlign[k], &QComboBox::activated, this, [this, headFoot](int index) {
      // The index maps through kAlignments; ShowPrintTool sets it back through AlignmentIndex.
      headFoot().Alignment = kAlignments[index];
      Changed();
    });
    // The header and footer fonts are kept in the export settings, not in the print tool.
    FHeadFont[k]->OnChanged = [this, k](const TExportFont& font) {
      (k == 0 ? FModel.Settings.PageHeader : FModel.Settings.PageFooter) = font;
      Changed();
    };
  }
  layout->addStretch();
  return page;
}

QWidget* ExportDialog::BuildPreviewPanel() {
  auto* panel = Named(new QGroupBox(QStringLiteral("Teilvorschau"), this), QStringLiteral("Teilvorschau"));
  auto* layout = new QVBoxLayout(panel);
  auto* bar = new QHBoxLayout;
  // Visible only while auto preview is off; RefreshNow asks the scheduler for an immediate
  // preview.
  FRefresh = MakeButton(QStringLiteral("&Aktualisieren"), panel, [this] { FScheduler.RefreshNow(); });
  FLoading = new QLabel(QStringLiteral("Lädt..."), panel);
  FLoading->setVisible(false);
  FAuto = Check(panel, QStringLiteral("Automatisch"));
  FFixedFont = Check(panel, QStringLiteral("Festbreitenschrift"));
  FPrevPage = Named(new QToolButton(panel), QStringLiteral("Vorige Seite"));
  FPrevPage->setArrowType(Qt::LeftArrow);
  FNextPage = Named(new QToolButton(panel), QStringLiteral("Nächste Seite"));
  FNextPage->setArrowType(Qt::RightArrow);
  FPageLabel = new QLabel(panel);
  bar->addWidget(FRefresh);
  bar->addWidget(FLoading);
  bar->addWidget(FAuto);
  bar->addWidget(FFixedFont);
  bar->addStretch();
  bar->addWidget(FPrevPage);
  bar->addWidget(FPageLabel);
  bar->addWidget(FNextPage);
  layout->addLayout(bar);
  // Guarded because ShowState sets the box; a user change stores the flag, shows or hides the
  // refresh button and tells the scheduler.
  connect(FAuto, &QCheckBox::toggled, this, [this](bool on) {
    if (FUpdating) return;
    FModel.Settings.AutoPreview = on;
    FRefresh->setVisible(!on);
    FScheduler.SetAutoPreview(on);
  });
  // Redraws the current preview with the other font without building a new one.
  connect(FFixedFont, &QCheckBox::toggled, this, [this](bool on) {
    FModel.Settings.PreviewTxtUseMonospaceFont = on;
    ShowPreview();
  });
  connect(FPrevPage, &QToolButton::clicked, this, [this] { StepPage(-1); });
  connect(FNextPage, &QToolButton::clicked, this, [this] { StepPage(1); });

  // Holds one view per kind of preview; ShowPreview and the scheduler's hint choose which is
  // current.
  FPreviewStack = new QStackedWidget(panel);
  FStartLabel = new QLabel(QStringLiteral("Vorschau wird geladen..."), FPreviewStack);
  FStartLabel->setAlignment(Qt::AlignCenter);
  FStartLabel->setWordWrap(true);
  FPreviewText = Named(new QPlainTextEdit(FPreviewStack), QStringLiteral("Textvorschau"));
  FPreviewText->setReadOnly(true);
  FPreviewText->setLineWrapMode(QPlainTextEdit::NoWrap);
  FPreviewText->document()->setDocumentMargin(12);
  FPreviewHtml = Named(new QTextBrowser(FPreviewStack), QStringLiteral("HTML-Vorschau"));
  // Clicked links are not followed, so the preview stays on the generated HTML.
  FPreviewHtml->setOpenLinks(false);
  FPreviewTable = Named(new QTableWidget(FPreviewStack), QStringLiteral("Tabellenvorschau"));
  FPreviewTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Page images sit in a scroll area, centred horizontally on a dark background.
  FPreviewScroll = new QScrollArea(FPreviewStack);
  FPreviewImage = Named(new QLabel(FPreviewScroll), QStringLiteral("Seitenvorschau"));
  FPreviewScroll->setWidget(FPreviewImage);
  FPreviewScroll->setAlignment(Qt::AlignHCenter);
  FPreviewScroll->setBackgroundRole(QPalette::Dark);
  for (QWidget* w : std::initializer_list<QWidget*>{FStartLabel, FPreviewText, FPreviewHtml, FPreviewTable, FPreviewScroll})
    FPreviewStack->addWidget(w);
  layout->addWidget(FPreviewStack, 1);
  panel->setMinimumWidth(420);
  return panel;
}

void ExportDialog::BuildProfileMenu() {
  // Rebuilt from scratch after each change, so the delete entry's state and the check marks follow
  // the current template.
  FProfileMenu->clear();
  FProfileMenu->addAction(QStringLiteral("&Speichern"), this, [this] {
    // A negative index from the save calls means nothing was saved, and the menu stays as it is.
    if (FModel.SaveProfile() >= 0) BuildProfileMenu();
  });
  FProfileMenu->addAction(QStringLiteral("Speichern &unter..."), this, [this] {
    if (FModel.SaveProfileAs("") >= 0) BuildProfileMenu();
  });
  FProfileMenu->addAction(QStringLiteral("&Neu..."), this, [this] {
    if (FModel.NewProfile("") >= 0) BuildProfileMenu();
  });
  // Deletes the current template; the entry is disabled when there is none (index -1).
  QAction* remove = FProfileMenu->addAction(QStringLiteral("&Löschen..."), this, [this] {
    if (FModel.DeleteProfile(FModel.CurrentProfile())) BuildProfileMenu();
  });
  remove->setEnabled(FModel.CurrentProfile() >= 0);
  // OnManageProfiles, when set, replaces the manager dialog; the dialog gets current by pointer
  // and can change it.
  FProfileMenu->addAction(QStringLiteral("&Verwalten..."), this, [this] {
    int current = FModel.CurrentProfile();
    if (OnManageProfiles)
      OnManageProfiles();
    else
      ShowProfileManager(this, FModel.Profiles, FMessages, &current);
    // The manager wrote its changes into the stored list, which is read again; the current
    // template is found there by its ID (none when it was deleted).
    const int id =
        current >= 0 && current < FModel.Profiles.Count() ? FModel.Profiles[current]->ID : -1;
    // The stored list is read again and the template found by its ID: if the current one was at
    // index 2 with ID 17 and moved to the top, IndexOfID(17) gives 0.
    FModel.Profiles.LoadFromFile();
    FModel.SetCurrentProfile(id >= 0 ? FModel.Profiles.IndexOfID(id) : -1);
    BuildProfileMenu();
  });
  FProfileMenu->addSeparator();
  const std::vector<std::string> names = FModel.ProfileNames();
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    // Doubling each & shows names literally instead of as mnemonics: "A&B" becomes "A&&B" and is
    // shown as "A&B".
    QString caption = Q(names[static_cast<std::size_t>(i)]);
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // Applies the template, redraws the menu so its check mark moves, and requests a refresh.
    QAction* action = FProfileMenu->addAction(caption, this, [this, i] {
      FModel.ApplyProfile(i);
      BuildProfileMenu();
      Changed();
    });
    action->setCheckable(true);
    action->setChecked(i == FModel.CurrentProfile());
  }
}

// ---------------------------------------------------------------- showing the model

void ExportDialog::ShowState() {
  // Saving and restoring the flag lets Show calls nest: ShowState calls ShowFields, which calls
  // ShowFieldEditors, and each inner call restores true, so only ShowState's restore ends the
  // update.
  const bool updating = FUpdating;
  FUpdating = true;
  const TExportSettings& s = FModel.Settings;
  FOpenAfter->setChecked(s.OpenAfterExport);
  FPrintAfter->setChecked(s.PrintAfterExport);
  FOverwritePrompt->setChecked(s.OverwritePrompt);
  FCloseAfter->setChecked(s.CloseAfterExport);
  FCopies->setValue(s.Copies);
  // setCurrentIndex and the other setters below fire change signals; the guarded handlers return,
  // and the unguarded ones store the value just shown.
  FImageFormat->setCurrentIndex(s.ImageFormatIndex);
  FFirstLine->setCurrentIndex(static_cast<int>(s.FieldNamesDisplayType));
  for (int k = 0; k < 2; ++k) {
    const TCsvSepFrame& frame = k == 0 ? s.CsvFile : s.CsvClipboard;
    FCsvTemplate[k]->setCurrentIndex(frame.TemplateIndex());
    FCsvSepField[k]->setText(Q(frame.SepFieldText()));
    FCsvSepText[k]->setText(Q(frame.SepTextText()));
  }
  FCsvReplace->setChecked(s.CsvReplaceLB);
  FCsvReplaceWith->setText(Q(s.CsvReplaceLbWith));
  FEncoding->setCurrentIndex(static_cast<int>(s.Encoding));
  const TPdfOptionValues& v = FModel.PrintTool().PdfOptions.Values;
  FPdfAuthor->setText(Q(v.Author));
  FPdfTitle->setText(Q(v.Title));
  FPdfSubject->setText(Q(v.Subject));
  FPdfKeywords->setPlainText(Q(v.Keywords));
  FPdfCreationDate->setChecked(v.UseCreationDate);
  FPdfProtect->setChecked(v.ProtectionEnabled);
  FPdfOwnerPassword->setText(Q(v.OwnerPassword));
  FPdfUserPassword->setText(Q(v.UserPassword));
  const bool allow[7] = {v.AllowPrint, v.AllowCopy, v.AllowModify, v.AllowModifyAnno,
                         v.AllowExtractInfo, v.AllowAssemble, v.AllowFillAnnotation};
  for (int i = 0; i < 7; ++i) FPdfAllow[i]->setChecked(allow[i]);
  FPdfCompression->setCurrentIndex(v.Compression);
  FPdfJpegQuality->setValue(v.JPEGQuality);
  FPdfJpegQualityLabel->setText(QStringLiteral("%1 %").arg(v.JPEGQuality));
  FPdfImagesToJpeg->setChecked(v.ImagesToJPEG);
  FPdfResampleJpeg->setChecked(v.ResampleJPEG);
  auto join = [](const std::vector<std::string>& lines) {
    QStringList list;
    for (const std::string& line : lines) list << Q(line);
    return list.join(QLatin1Char('\n'));
  };
  const int id = FModel.Assi().HtmlTemplateID;
  // Empty settings show the default HTML template; the guarded textChanged handler keeps the
  // settings empty until the user edits.
  FHtmlHead->setPlainText(s.HtmlHead.empty() ? Q(DefaultHtmlHead(id)) : join(s.HtmlHead));
  FHtmlFoot->setPlainText(s.HtmlFoot.empty() ? Q(DefaultHtmlFoot(id)) : join(s.HtmlFoot));
  FTxtBlank->setChecked(s.TxtBlankBetweenCols);
  FRecordLines->setChecked(s.RecordLines);
  FLineSpacing->setValue(s.LineSpacing);
  FFontEven->SetFont(s.FontLinesEven);
  FFontOdd->SetFont(s.FontLinesOdd);
  FFontOdd->setEnabled(s.UseLinesOdd);
  FUseLinesOdd->setChecked(s.UseLinesOdd);
  FFontHeader->SetFont(s.FontHeader);
  FFontGroup->SetFont(s.FontGroupHeader);
  FLink[0]->setChecked(s.CreateLinks1);
  FLink[1]->setChecked(s.CreateLinks2);
  FHeadFont[0]->SetFont(s.PageHeader);
  FHeadFont[1]->SetFont(s.PageFooter);
  FAuto->setChecked(s.AutoPreview);
  FRefresh->setVisible(!s.AutoPreview);
  FFixedFont->setChecked(s.PreviewTxtUseMonospaceFont);
  // The print tool, the field list and the format-dependent visibility are shown last, by their
  // own Show methods.
  ShowPrintTool();
  ShowFields();
  ShowFormat();
  FUpdating = updating;
}

void ExportDialog::ShowFormat() {
  const bool updating = FUpdating;
  FUpdating = true;
  const TExportSettings& s = FModel.Settings;
  const FormatView view = FModel.View();
  const auto& formats = ExportFormatList();
  // Selects the row of the current format; if the format is missing from the list the previous row
  // stays selected.
  for (int i = 0; i < static_cast<int>(formats.size()); ++i)
    if (formats[static_cast<std::size_t>(i)] == s.ExpFormat) FFormatList->setCurrentRow(i);

  FTarget->setEnabled(view.DestinationGroupEnabled);
  // The caption "Drucken" gets the &D mnemonic, anything else shows as "&Exportieren"; the
  // accessible name keeps the view's caption without a mnemonic.
  FExportButton->setText(view.ExportButtonCaption == "Drucken" ? QStringLiteral("&Drucken")
                                                               : QStringLiteral("&Exportieren"));
  FExportButton->setAccessibleName(Q(view.ExportButtonCaption));
  FClipboardOption->setEnabled(view.ClipboardEnabled);
  FClipboardOption->setChecked(s.CopyToClipBoard);
  FFileOption->setChecked(!s.CopyToClipBoard);
  // The file widgets work only when the format allows file output, the target group is enabled and
  // the target is a file, not the clipboard.
  const bool fileControls = view.FileControlsEnabled && view.DestinationGroupEnabled && !s.CopyToClipBoard;
  for (QWidget* w : std::initializer_list<QWidget*>{FDestination, FBrowse, FDestDir, FOpenAfter, FPrintAfter, FOverwritePrompt})
    w->setEnabled(fileControls);
  FDestDir->setVisible(!FModel.Assi().DestDir.empty());
  {
    // clear and addItem raise currentTextChanged, ignored under FUpdating; setEditText then
    // restores the destination over the rebuilt history.
    FDestination->clear();
    for (const std::string& entry : s.DestFileHistory) FDestination->addItem(Q(entry));
    FDestination->setEditText(Q(s.Destination));
  }
  FCopies->setVisible(view.CopiesVisible);
  FCopiesLabel->setVisible(view.CopiesVisible);
  FImageFormat->setVisible(view.ImageFormatVisible);
  FImageFormatLabel->setVisible(view.ImageFormatVisible);
  FImageFormat->setEnabled(view.ImageFormatEnabled && fileControls);

  // The fields tab follows the assistant's ConfigFields; all other tabs follow the view of the
  // current format.
  FPages->setTabVisible(FPages->indexOf(FFieldsPage), FModel.Assi().ConfigFields);
  FPages->setTabVisible(FPages->indexOf(FTxtPage), view.TxtPage);
  FPages->setTabVisible(FPages->indexOf(FHtmlPage), view.HtmlPage);
  FPages->setTabVisible(FPages->indexOf(FCsvPage), view.CsvPage);
  FPages->setTabVisible(FPages->indexOf(FPdfPage), view.PdfPage);
  FPages->setTabVisible(FPages->indexOf(FFontPage), view.FontPage);
  FPages->setTabVisible(FPages->indexOf(FHeadFootPage), view.HeadFootPage);
  FPages->setTabVisible(FPages->indexOf(FPrinterPage), view.PrinterPage);
  FPages->setTabText(FPages->indexOf(FPrinterPage), Q(view.PrinterPageCaption));

  FFixedFont->setVisible(view.FixedFontVisible);
  FLinks->setVisible(view.LinksGroupVisible);
  FFirstLine->setVisible(view.FirstLineModeVisible);
  FFirstLineLabel->setVisible(view.FirstLineModeVisible);
  FPrinterGroup->setVisible(view.PrinterGroupVisible);
  FRecordLines->setVisible(view.RecordLinesVisible);
  // Border, alignment and font of both header and footer are shown or hidden together.
  for (QWidget* w : FHeadStyle) w->setVisible(view.HeadFootStyleVisible);

  // List columns and their editors follow the same flags, so a hidden editor never has a visible
  // column.
  FFieldList->setColumnHidden(1, !view.AlignmentVisible);
  FFieldList->setColumnHidden(2, !view.WidthInCharsVisible);
  FFieldList->setColumnHidden(3, !view.ShowFieldWidthInMM);
  FAlignment->setVisible(view.AlignmentVisible);
  FAlignmentLabel->setVisible(view.AlignmentVisible);
  FWidthChars->setVisible(view.WidthInCharsVisible);
  FWidthCharsLabel->setVisible(view.WidthInCharsVisible);
  FWidthMM->setVisible(view.ShowFieldWidthInMM);
  FWidthMMLabel->setVisible(view.ShowFieldWidthInMM);
  FUpdating = updating;
}

void ExportDialog::ShowFields() {
  const bool updating = FUpdating;
  FUpdating = true;
  const auto& items = FModel.Fields.Items();
  const std::vector<int> selected = FModel.Fields.SelectedIndexes();
  // Items are recreated only when the count changes; otherwise the existing items are rewritten in
  // place.
  if (FFieldList->topLevelItemCount() != static_cast<int>(items.size())) {
    FFieldList->clear();
    for (std::size_t i = 0; i < items.size(); ++i) new QTreeWidgetItem(FFieldList);
  }
  const bool checkable = FModel.Assi().FieldsAllowHide;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const TExpField& field = *items[static_cast<std::size_t>(i)];
    QTreeWidgetItem* item = FFieldList->topLevelItem(i);
    item->setText(0, Q(field.GetCaption()));
    item->setText(1, AlignmentCaption(field.Alignment));
    item->setText(2, QString::number(field.WidthInChars));
    item->setText(3, QString::number(field.WidthInMM));
    // Check boxes appear only when the assistant lets fields be hidden; otherwise no check state
    // is set.
    if (checkable) item->setCheckState(0, field.Selected ? Qt::Checked : Qt::Unchecked);
    // setSelected raises itemSelectionChanged, whose handler returns under FUpdating, so the
    // model's selection is not sent back.
    item->setSelected(std::find(selected.begin(), selected.end(), i) != selected.end());
  }
  FPositionLabel->setVisible(FModel.Assi().FieldsAllowMove);
  FUp->setVisible(FModel.Assi().FieldsAllowMove);
  FDown->setVisible(FModel.Assi().FieldsAllowMove);
  ShowFieldEditors();
  FUpdating = updating;
}

void ExportDialog::ShowFieldEditors() {
  const bool updating = FUpdating;
  FUpdating = true;
  const FieldPage::EditorState e = FModel.Fields.Editors();
  // Setting the same text again would move the cursor to the end and clear isModified while the
  // user types, since typing reaches here through ShowFields.
  if (FCaption->text() != Q(e.Caption)) FCaption->setText(Q(e.Caption));
  FCaption->setEnabled(e.CaptionEnabled);
  FCaptionMenu->setEnabled(e.CaptionEnabled);
  // Index -1 leaves the alignment box empty while no editable field is selected.
  FAlignment->setCurrentIndex(e.Enabled ? AlignmentIndex(e.Alignment) : -1);
  FAlignment->setEnabled(e.Enabled);
  FWidthMM->setValue(e.WidthInMM);
  FWidthMM->setEnabled(e.Enabled);
  FWidthChars->setValue(e.WidthInChars);
  FWidthChars->setEnabled(e.Enabled);
  FUpdating = updating;
}

void ExportDialog::ShowPrintTool() {
  const bool updating = FUpdating;
  FUpdating = true;
  TLmPrintTool& tool = FModel.PrintTool();
  // The printer list is filled only once it is first needed, and again only if it is still empty.
  if (tool.PrinterCtrl.Count() == 0) tool.FillPrinters();
  // FillCombo blocks the combos' signals; the spin boxes below are not blocked, and their handlers
  // return under FUpdating.
  FillCombo(FPrinter, tool.PrinterCtrl);
  FillCombo(FBin, tool.OutputBinCtrl);
  FillCombo(FDuplex, tool.DuplexCtrl);
  FillCombo(FPaper, tool.PaperSizeCtrl);
  FillCombo(FOrientation, tool.OrientationCtrl);
  FCustomSize->setEnabled(tool.CustomSizeEnabled);
  FPageWidth->setValue(tool.PageWidthCtrl);
  FPageHeight->setValue(tool.PageHeightCtrl);
  FMargins[0]->setValue(tool.MarginLeft());
  FMargins[1]->setValue(tool.MarginTop());
  FMargins[2]->setValue(tool.MarginRight());
  FMargins[3]->setValue(tool.MarginBottom());
  for (int k = 0; k < 2; ++k) {
    const TPrintHeadFoot& hf = k == 0 ? tool.PageHead : tool.PageFoot;
    FHeadText[k]->setText(Q(hf.Caption));
    // SetCombo blocks signals; the header and footer combos are wired to activated, which
    // setCurrentIndex never raises anyway.
    SetCombo(FHeadBorder[k], static_cast<int>(hf.Border));
    SetCombo(FHeadAlign[k], AlignmentIndex(hf.Alignment));
  }
  FUpdating = updating;
}

// ---------------------------------------------------------------- commands

void ExportDialog::ChooseFormat(int row) {
  // Returns when ShowFormat moves the row (FUpdating) and when no row is current (-1).
  if (FUpdating || row < 0) return;
  const auto& formats = ExportFormatList();
  if (row >= static_cast<int>(formats.size())) return;
  FModel.ChooseFormat(formats[static_cast<std::size_t>(row)]);
  // After a format change the even-line font rule is applied to the settings before the pages are
  // shown.
  ApplyEvenLineFontRule(FModel.Assi(), FModel.Settings);
  ShowFormat();
  // Goes back to the first tab, since ShowFormat may have just hidden the current one.
  FPages->setCurrentIndex(0);
  Changed();
}

void ExportDialog::BrowseDestination() {
  FileDialogRequest request;
  request.Title = "Speichern unter";
  const std::string ext = FModel.Extension();
  // The filter string is split at its first bar into description and pattern: "A|*.x" gives {"A",
  // "*.x"}.
  const std::string filter = FileDialogFilter(ext);
  const auto bar = filter.find('|');
  request.Filters.push_back({filter.substr(0, bar), filter.substr(bar + 1)});
  // The extension carries a leading dot, which is dropped: ".csv" gives "csv", and an empty
  // extension stays empty.
  request.DefaultExt = ext.empty() ? std::string() : ext.substr(1);
  const std::string& dest = FModel.Settings.Destination;
  const auto slash = dest.rfind('/');
  // "/data/out/a.csv" gives folder "/data/out" and name "a.csv"; "/a.csv" gives folder "/"; a
  // destination with no slash starts in the assistant's DestDir with the whole text as the name.
  request.InitialDir = slash == std::string::npos ? FModel.Assi().DestDir : dest.substr(0, slash == 0 ? 1 : slash);
  request.FileName = slash == std::string::npos ? dest : dest.substr(slash + 1);
  request.OverwritePrompt = false;  // the run asks
  // A cancelled or empty choice leaves the destination unchanged.
  if (const auto chosen = FMessages.SaveFileName(request); chosen && !chosen->empty()) {
    FModel.Settings.Destination = *chosen;
    ShowFormat();
  }
}

void ExportDialog::RunPreview() {
  // A preview of kind None leaves the views showing the previous preview; any other kind starts at
  // its first page.
  FPreview = FModel.BuildPreview();
  if (FPreview.Kind != PreviewKind::None) {
    FPageIndex = 0;
    ShowPreview();
  }
  // The scheduler is always told the run is over, whatever the result.
  FScheduler.PreviewFinished();
}

void ExportDialog::ShowPreview() {
  // Page buttons and the page label show only for image previews.
  const bool pages = FPreview.Kind == PreviewKind::Image;
  FPrevPage->setVisible(pages);
  FNextPage->setVisible(pages);
  FPageLabel->setVisible(pages);
  switch (FPreview.Kind) {
    case PreviewKind::None: break;
    case PreviewKind::Text: {
      // Text uses the fixed-width system font when the setting asks for it or the format is XML,
      // and TXT output always uses it.
      QFont font = FModel.Settings.PreviewTxtUseMonospaceFont || FModel.Settings.ExpFormat == efXML
                       ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                       : QApplication::font();
      if (FModel.Settings.ExpFormat == efTXT) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
      FPreviewText->setFont(font);
      FPreviewText->setPlainText(Q(FPreview.Text));
      FPreviewStack->setCurrentWidget(FPreviewText);
      break;
    }
    // XML previews always use the fixed-width system font.
    case PreviewKind::Xml:
      FPreviewText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
      FPreviewText->setPlainText(Q(FPreview.Text));
      FPreviewStack->setCurrentWidget(FPreviewText);
      break;
    case PreviewKind::Html:
      FPreviewHtml->setHtml(Q(FPreview.Text));
      FPreviewStack->setCurrentWidget(FPreviewHtml);
      break;
    case PreviewKind::Document: {
      const TPreviewTable& t = FPreview.Table;
      FPreviewTable->clear();
      FPreviewTable->setColumnCount(static_cast<int>(t.Captions.size()));
      // One extra row holds the footer when there is one: 10 data rows and a footer make 11 rows,
      // the footer in row 10.
      FPreviewTable->setRowCount(static_cast<int>(t.Rows.size()) + (t.Footer.empty() ? 0 : 1));
      for (int c = 0; c < static_cast<int>(t.Captions.size()); ++c) {
        // With captions off the headers stay empty and the header row is hidden.
        auto* header = new QTableWidgetItem(t.ShowCaptions ? Q(t.Captions[static_cast<std::size_t>(c)]) : QString());
        header->setFont(ToQFont(t.FontHeader));
        header->setForeground(ToQColor(t.FontHeader.Color));
        FPreviewTable->setHorizontalHeaderItem(c, header);
      }
      FPreviewTable->horizontalHeader()->setVisible(t.ShowCaptions);
      for (int r = 0; r < static_cast<int>(t.Rows.size()); ++r) {
        const TPreviewTable::Row& row = t.Rows[static_cast<std::size_t>(r)];
        // Group headers use their own font, other rows alternate between the odd and even line
        // fonts.
        const TExportFont& font = row.GroupHeader ? t.FontGroupHeader : row.Odd ? t.FontLinesOdd : t.FontLinesEven;
        // Cells beyond the caption count are dropped.
        for (int c = 0; c < static_cast<int>(row.Cells.size()) && c < FPreviewTable->columnCount(); ++c) {
          auto* item = new QTableWidgetItem(Q(row.Cells[static_cast<std::size_t>(c)]));
          item->setFont(ToQFont(font));
          const TColor color = row.CellColors[static_cast<std::size_t>(c)];
          // A cell colour of clNone falls back to the row font's colour.
          item->setForeground(ToQColor(color != clNone ? color : font.Color));
          if (!font.BackgroundTransparent) item->setBackground(ToQColor(font.BackgroundColor));
          // Group header rows keep the default alignment; data cells use the column's alignment
          // when one is given.
          if (!row.GroupHeader && c < static_cast<int>(t.Alignments.size()))
            item->setTextAlignment(QtAlignment(t.Alignments[static_cast<std::size_t>(c)]));
          FPreviewTable->setItem(r, c, item);
        }
        // A group header with a single cell spans the whole row.
        if (row.GroupHeader && row.Cells.size() == 1 && FPreviewTable->columnCount() > 1)
          FPreviewTable->setSpan(r, 0, 1, FPreviewTable->columnCount());
      }
      if (!t.Footer.empty()) {
        const int r = FPreviewTable->rowCount() - 1;
        FPreviewTable->setItem(r, 0, new QTableWidgetItem(Q(t.Footer)));
        if (FPreviewTable->columnCount() > 1) FPreviewTable->setSpan(r, 0, 1, FPreviewTable->columnCount());
      }
      // Spanning group headers and the footer do not widen the first column.
      FPreviewTable->resizeColumnsToContents();
      // Each column is capped at 320 px after sizing to its contents.
      for (int c = 0; c < FPreviewTable->columnCount(); ++c)
        FPreviewTable->setColumnWidth(c, std::min(FPreviewTable->columnWidth(c), 320));
      FPreviewTable->resizeRowsToContents();
      FPreviewStack->setCurrentWidget(FPreviewTable);
      break;
    }
    case PreviewKind::Image:
      ShowPage();
      FPreviewStack->setCurrentWidget(FPreviewScroll);
      break;
    case PreviewKind::Message:
      FStartLabel->setText(Q(FPreview.Text));
      FPreviewStack->setCurrentWidget(FStartLabel);
      break;
  }
}

void ExportDialog::ShowPage() {
  // With no pages the image and the label are cleared and the buttons keep their state.
  const int count = PageCount();
  if (count == 0) {
    FPreviewImage->clear();
    FPageLabel->clear();
    return;
  }
  // Clamping keeps StepPage in range: with 3 pages an index of 3 becomes 2 and -1 becomes 0.
  FPageIndex = std::clamp(FPageIndex, 0, count - 1);
  QImage image = RenderPage(FPreview.Pages[static_cast<std::size_t>(FPageIndex)]);
  // The page fits the panel's width; a narrow panel does not make it larger than 100 %.
  const int width = FPreviewScroll->viewport()->width() - 8;
  // A 608 px viewport gives width 600: a 1240 px page is scaled down to 600, a 500 px page stays
  // as it is, and a viewport of 108 px or less never scales.
  if (width > 100 && image.width() > width) image = image.scaledToWidth(width, Qt::SmoothTransformation);
  FPreviewImage->setPixmap(QPixmap::fromImage(image));
  FPreviewImage->resize(image.size());
  FPageLabel->setText(QStringLiteral("Seite %1 von %2").arg(FPageIndex + 1).arg(count));
  // The arrows are disabled at the first and last page.
  FPrevPage->setEnabled(FPageIndex > 0);
  FNextPage->setEnabled(FPageIndex + 1 < count);
}

void ExportDialog::StepPage(int delta) {
  // Only image previews have pages; other kinds ignore the arrows.
  if (FPreview.Kind != PreviewKind::Image) return;
  FPageIndex += delta;
  ShowPage();
}

void ExportDialog::SetRunning(bool running) {
  FRunning = running;
  FPages->setEnabled(!running);
  FExportButton->setEnabled(!running);
  FCloseButton->setEnabled(!running);
  FProfileButton->setEnabled(!running);
  // The preview stack's parent is the preview panel, so the whole panel is locked during a run.
  FPreviewStack->parentWidget()->setEnabled(!running);
  FProgress->setVisible(running);
  if (running) {
    // A 0..0 range shows a busy bar until OnProgressStart gives a maximum.
    FProgress->setRange(0, 0);
    // The wait cursor is pushed once per run, and the matching restore comes from the guard's
    // SetRunning(false).
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void ExportDialog::StartExport() {
  // Returns if a run is already going, e.g. when an event processed during progress calls here
  // again.
  if (FRunning) return;
  // MayStartExport is told whether a preview is still running and may stop the export before
  // anything is locked.
  if (!MayStartExport(FScheduler.InProgress(), FMessages)) return;
  // Widgets that keep their text until they lose the focus are read now.
  FModel.Settings.Destination = S(FDestination->currentText());

  // The caller's progress callbacks are saved and put back by the guard, whether Export returns or
  // throws.
  auto savedStart = FServices.OnProgressStart;
  auto savedProgress = FServices.OnProgress;
  // The guard's destructor restores both callbacks and unlocks the dialog at scope exit, also when
  // something other than a std::exception leaves Export.
  struct Guard {
    ExportDialog& D;
    decltype(savedStart)& Start;
    decltype(savedProgress)& Progress;
    ~Guard() {
      D.FServices.OnProgressStart = Start;
      D.FServices.OnProgress = Progress;
      D.SetRunning(false);
    }
  };
  SetRunning(true);
  // Made only after SetRunning(true), so its destructor always has a run to end.
  Guard guard{*this, savedStart, savedProgress};
  FServices.OnProgressStart = [this](int maximum) {
    // A maximum below 1 keeps the bar busy instead of showing a range.
    FProgress->setRange(0, maximum < 1 ? 0 : maximum);
    FProgress->setValue(0);
    // Events other than user input are processed so the bar repaints, while clicks and keys wait
    // for the run to end.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (OnRunProgress) OnRunProgress();
  };
  FServices.OnProgress = [this](int position) {
    // Positions are capped at the maximum: with 100 as maximum, 120 shows as 100; with a busy bar
    // nothing is set.
    if (FProgress->maximum() > 0) FProgress->setValue(std::min(position, FProgress->maximum()));
    // Events are processed only at every 256th position (0, 256, 512...) to keep the run fast.
    if (position % 256 == 0) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (OnRunProgress) OnRunProgress();
  };
  if (OnRunProgress) OnRunProgress();
  // If Export throws, the error is reported and result keeps its default value.
  ExportRunResult result;
  try {
    result = FModel.Export(false);
  } catch (const std::exception& e) {
    FMessages.Error(std::string("Der Export ist fehlgeschlagen: ") + e.what());
  }
  // The result can ask for focus on the destination box.
  if (result.FocusDestination) FDestination->setFocus();
  ShowFormat();  // the destination's history
  if (result.Exported) {
    // Records that at least one export succeeded while the dialog was open.
    FExported = true;
    // done ignores requests while FRunning is set, so the accept is queued with a zero timer and
    // runs after the guard has reset the flag.
    if (FModel.Settings.CloseAfterExport) {
      // The dialog closes after the guard has restored it.
      QTimer::singleShot(0, this, [this] { accept(); });
    }
  }
}

}  // namespace lw
