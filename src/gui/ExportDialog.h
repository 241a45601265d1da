#pragma once
// The export window: format and destination, fields, options of the formats, fonts, page
// setup, page header and footer, the export templates ("Vorlagen") and a partial preview
// that follows every change. The window is thin: its state and rules are
// TExportDialogModel's (app/), the preview timing is TPreviewScheduler's; the widgets mirror
// them and forward the user's commands.

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

#include "app/ExportDialogModel.h"
#include "platform/Clipboard.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTextBrowser;
class QTimer;
class QToolButton;
class QTreeWidget;
class QGroupBox;

namespace lw {

class FontPicker;

class ExportDialog : public QDialog {
  Q_OBJECT
 public:
  /// `clock` drives the preview's timers (milliseconds; a monotonic clock when empty).
  ExportDialog(TExportAssi& assi, ExportServices& services, TLmPrintTool& printTool,
               IMessages& messages, QWidget* parent = nullptr,
               TPreviewScheduler::Clock clock = {}, const TCommandLine* commandLine = nullptr);
  ~ExportDialog() override;

  /// "Verwalten..." of the template menu; unset, the templates' manage dialog opens.
  std::function<void()> OnManageProfiles;

  /// Something was exported in this window.
  bool Exported() const { return FExported; }
  TExportDialogModel& Model() { return FModel; }
  TPreviewScheduler& Scheduler() { return FScheduler; }
  /// Shows the model's state again (after the model was changed from outside).
  void ShowState();

  // --- for tests and the keyboard: the main controls
  QTabWidget* Pages() const { return FPages; }
  QPushButton* ExportButton() const { return FExportButton; }
  QProgressBar* ProgressBar() const { return FProgress; }
  QMenu* ProfileMenu() const { return FProfileMenu; }
  QStackedWidget* PreviewStack() const { return FPreviewStack; }
  QPlainTextEdit* PreviewText() const { return FPreviewText; }
  QTableWidget* PreviewTable() const { return FPreviewTable; }
  QLabel* PreviewImage() const { return FPreviewImage; }
  QLabel* PageLabel() const { return FPageLabel; }
  QLabel* LoadingLabel() const { return FLoading; }
  QLineEdit* CaptionEdit() const { return FCaption; }
  /// Runs the export as "Exportieren" does.
  void StartExport();
  /// Steps the report preview's pages.
  void StepPage(int delta);
  int PageIndex() const { return FPageIndex; }
  int PageCount() const { return static_cast<int>(FPreview.Pages.size()); }
  /// Called on every run-state change (disabled, bar shown) while a run is going on.
  std::function<void()> OnRunProgress;

 public slots:
  void done(int result) override;

 private:
  QWidget* BuildFormatPage();
  QWidget* BuildFieldsPage();
  QWidget* BuildCsvPage();
  QWidget* BuildPdfPage();
  QWidget* BuildHtmlPage();
  QWidget* BuildTxtPage();
  QWidget* BuildPrinterPage();
  QWidget* BuildFontPage();
  QWidget* BuildHeadFootPage();
  QWidget* BuildPreviewPanel();
  void BuildProfileMenu();

  void ShowFormat();
  void ShowFields();
  void ShowFieldEditors();
  void ShowPrintTool();
  void ShowPreview();
  void ShowPage();
  void Changed();
  void ChooseFormat(int row);
  void BrowseDestination();
  void RunPreview();
  void SetRunning(bool running);

  TExportDialogModel FModel;
  TPreviewScheduler FScheduler;
  IMessages& FMessages;
  ExportServices& FServices;
  std::unique_ptr<QtClipboard> FClipboard;
  TPreview FPreview;
  int FPageIndex = 0;
  bool FUpdating = false;
  bool FExported = false;
  bool FClosed = false;
  bool FRunning = false;

  QTimer* FTimer = nullptr;
  QTabWidget* FPages = nullptr;
  QWidget* FFormatPage = nullptr;
  QWidget* FFieldsPage = nullptr;
  QWidget* FCsvPage = nullptr;
  QWidget* FPdfPage = nullptr;
  QWidget* FHtmlPage = nullptr;
  QWidget* FTxtPage = nullptr;
  QWidget* FPrinterPage = nullptr;
  QWidget* FFontPage = nullptr;
  QWidget* FHeadFootPage = nullptr;

  // Format page
  QListWidget* FFormatList = nullptr;
  QGroupBox* FTarget = nullptr;
  QRadioButton* FClipboardOption = nullptr;
  QRadioButton* FFileOption = nullptr;
  QComboBox* FDestination = nullptr;
  QPushButton* FBrowse = nullptr;
  QPushButton* FDestDir = nullptr;
  QCheckBox* FOpenAfter = nullptr;
  QCheckBox* FPrintAfter = nullptr;
  QCheckBox* FOverwritePrompt = nullptr;
  QCheckBox* FCloseAfter = nullptr;
  QLabel* FCopiesLabel = nullptr;
  QSpinBox* FCopies = nullptr;
  QLabel* FImageFormatLabel = nullptr;
  QComboBox* FImageFormat = nullptr;

  // Fields page
  QLineEdit* FFilter = nullptr;
  QTreeWidget* FFieldList = nullptr;
  QLineEdit* FCaption = nullptr;
  QToolButton* FCaptionMenu = nullptr;
  QComboBox* FAlignment = nullptr;
  QLabel* FAlignmentLabel = nullptr;
  QSpinBox* FWidthMM = nullptr;
  QLabel* FWidthMMLabel = nullptr;
  QSpinBox* FWidthChars = nullptr;
  QLabel* FWidthCharsLabel = nullptr;
  QLabel* FFirstLineLabel = nullptr;
  QComboBox* FFirstLine = nullptr;
  QLabel* FPositionLabel = nullptr;
  QPushButton* FUp = nullptr;
  QPushButton* FDown = nullptr;
  bool FAlignmentEdited = false;

  // CSV page
  QComboBox* FCsvTemplate[2] = {};
  QLineEdit* FCsvSepField[2] = {};
  QLineEdit* FCsvSepText[2] = {};
  QCheckBox* FCsvReplace = nullptr;
  QLineEdit* FCsvReplaceWith = nullptr;
  QComboBox* FEncoding = nullptr;

  // PDF page
  QLineEdit* FPdfAuthor = nullptr;
  QLineEdit* FPdfTitle = nullptr;
  QLineEdit* FPdfSubject = nullptr;
  QPlainTextEdit* FPdfKeywords = nullptr;
  QCheckBox* FPdfCreationDate = nullptr;
  QCheckBox* FPdfProtect = nullptr;
  QLineEdit* FPdfOwnerPassword = nullptr;
  QLineEdit* FPdfUserPassword = nullptr;
  QCheckBox* FPdfAllow[7] = {};
  QComboBox* FPdfCompression = nullptr;
  QSlider* FPdfJpegQuality = nullptr;
  QLabel* FPdfJpegQualityLabel = nullptr;
  QCheckBox* FPdfImagesToJpeg = nullptr;
  QCheckBox* FPdfResampleJpeg = nullptr;

  // HTML and TXT pages
  QPlainTextEdit* FHtmlHead = nullptr;
  QPlainTextEdit* FHtmlFoot = nullptr;
  QCheckBox* FTxtBlank = nullptr;

  // Printer/page
  QGroupBox* FPrinterGroup = nullptr;
  QComboBox* FPrinter = nullptr;
  QComboBox* FBin = nullptr;
  QComboBox* FDuplex = nullptr;
  QComboBox* FPaper = nullptr;
  QComboBox* FOrientation = nullptr;
  QGroupBox* FCustomSize = nullptr;
  QSpinBox* FPageWidth = nullptr;
  QSpinBox* FPageHeight = nullptr;
  QSpinBox* FMargins[4] = {};
  QCheckBox* FRecordLines = nullptr;
  QSpinBox* FLineSpacing = nullptr;

  // Fonts
  FontPicker* FFontEven = nullptr;
  FontPicker* FFontOdd = nullptr;
  FontPicker* FFontHeader = nullptr;
  FontPicker* FFontGroup = nullptr;
  QCheckBox* FUseLinesOdd = nullptr;
  QGroupBox* FLinks = nullptr;
  QPushButton* FLinkColor = nullptr;
  QCheckBox* FLink[2] = {};

  // Header/footer
  QLineEdit* FHeadText[2] = {};
  QComboBox* FHeadBorder[2] = {};
  QComboBox* FHeadAlign[2] = {};
  FontPicker* FHeadFont[2] = {};
  QWidget* FHeadStyle[2] = {};

  // Preview and bottom
  QLabel* FLoading = nullptr;
  QPushButton* FRefresh = nullptr;
  QCheckBox* FAuto = nullptr;
  QCheckBox* FFixedFont = nullptr;
  QToolButton* FPrevPage = nullptr;
  QToolButton* FNextPage = nullptr;
  QLabel* FPageLabel = nullptr;
  QStackedWidget* FPreviewStack = nullptr;
  QLabel* FStartLabel = nullptr;
  QPlainTextEdit* FPreviewText = nullptr;
  QTextBrowser* FPreviewHtml = nullptr;
  QTableWidget* FPreviewTable = nullptr;
  QScrollArea* FPreviewScroll = nullptr;
  QLabel* FPreviewImage = nullptr;
  QPushButton* FProfileButton = nullptr;
  QMenu* FProfileMenu = nullptr;
  QProgressBar* FProgress = nullptr;
  QPushButton* FExportButton = nullptr;
  QPushButton* FCloseButton = nullptr;
};

/// A font with its background colour, chosen together: the button shows a sample and opens
/// a menu with the font dialog, the text colour and the background colour.
class FontPicker : public QWidget {
  Q_OBJECT
 public:
  FontPicker(const QString& caption, QWidget* parent);
  void SetFont(const TExportFont& font);
  const TExportFont& Font() const { return FFont; }
  /// The user chose another font, colour or background.
  std::function<void(const TExportFont&)> OnChanged;

 private:
  void Show();
  TExportFont FFont;
  QToolButton* FButton;
};

}  // namespace lw
