/*
 * Builds the layout page, whose check boxes, radio buttons and symbol fields mirror a
 * TLayoutOptions held by reference. Refresh copies the options into the widgets under the
 * FUpdating flag. Every toggle or user edit calls Store, which copies all widgets back, recomputes
 * enabling from the stored options through LayoutPageEnabling and then notifies OnChanged. Store
 * must write before UpdateEnabling reads, since enabling is derived from the options rather than
 * from the widgets.
 */
#include "gui/LayoutPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/QtMessages.h"
#include "gui/Widgets.h"
#include "layout/LayoutOptions.h"

namespace lw {
namespace {

// Each helper passes the caption as both the visible text and the name given to Named.
QCheckBox* Check(const QString& caption, QWidget* parent) {
  return Named(new QCheckBox(caption, parent), caption);
}
QRadioButton* Radio(const QString& caption, QWidget* parent) {
  return Named(new QRadioButton(caption, parent), caption);
}

}  // namespace

LayoutPage::LayoutPage(TLayoutOptions& options, QWidget* parent)
    : QWidget(parent), FOptions(options) {
  auto* outer = new QHBoxLayout(this);

  auto* layoutBox = new QGroupBox(QStringLiteral("Layout"), this);
  auto* ll = new QVBoxLayout(layoutBox);
  // && shows a literal ampersand, while a single & marks the mnemonic letter.
  FList = Radio(QStringLiteral("Datei- && &Ordnerliste"), layoutBox);
  FFoldersOnly = Radio(QStringLiteral("&Nur Ordner in Liste mit komplettem Pfad"), layoutBox);
  FTree = Radio(QStringLiteral("Ordnernamen als &Baum"), layoutBox);
  // The three layout radios share one group, so they are exclusive among themselves, apart from
  // the count radios below.
  auto* layoutGroup = new QButtonGroup(this);
  for (QRadioButton* r : {FList, FFoldersOnly, FTree}) {
    layoutGroup->addButton(r);
    ll->addWidget(r);
  }
  auto* symbols = new QGridLayout;
  // A left margin of 24 indents the symbol fields under the layout radios; the header box uses the
  // same indent for its dependent options.
  symbols->setContentsMargins(24, 0, 0, 0);
  const QString labels[3] = {QStringLiteral("Ebene einrücken mit"), QStringLiteral("Ordnersymbol"),
                             QStringLiteral("Ordnersymbol Ende")};
  // The three arrays are parallel by index; edits holds the addresses of the member pointers, so
  // the loop fills FLevelSymbol, FDirSymbol and FDirLastSymbol.
  QLineEdit** edits[3] = {&FLevelSymbol, &FDirSymbol, &FDirLastSymbol};
  const char* defaults[3] = {kDefaultTreeLevelSymbol, kDefaultTreeDirSymbol, kDefaultTreeDirLastSymbol};
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(labels[i], layoutBox);
    QLineEdit* edit = Named(new QLineEdit(layoutBox), labels[i]);
    label->setBuddy(edit);
    *edits[i] = edit;
    const QString defaultSymbol = Q(defaults[i]);
    // The ... button puts the default symbol into its edit and stores it; Store is called
    // explicitly because setText does not emit textEdited.
    FSymbolButtons[i] = Named(new QPushButton(QStringLiteral("..."), layoutBox),
                              labels[i] + QStringLiteral(": Vorgabe"));
    FSymbolButtons[i]->setToolTip(QStringLiteral("Vorgabe einsetzen"));
    // The width is capped at the width of four dots plus 16 pixels.
    FSymbolButtons[i]->setMaximumWidth(FSymbolButtons[i]->fontMetrics().horizontalAdvance("....") + 16);
    connect(FSymbolButtons[i], &QPushButton::clicked, this, [this, edit, defaultSymbol] {
      edit->setText(defaultSymbol);
      Store();
    });
    // textEdited fires only for user edits, so the setText calls in Refresh never trigger Store.
    connect(edit, &QLineEdit::textEdited, this, [this] { Store(); });
    symbols->addWidget(label, i, 0);
    symbols->addWidget(edit, i, 1);
    symbols->addWidget(FSymbolButtons[i], i, 2);
  }
  ll->addLayout(symbols);
  FShowEmptyDirs = Check(QStringLiteral("&Leere Ordner ausgeben"), layoutBox);
  ll->addWidget(FShowEmptyDirs);
  ll->addStretch();

  auto* headBox = new QGroupBox(QStringLiteral("Kopf-/Fußzeile"), this);
  auto* hl = new QVBoxLayout(headBox);
  FGroupHeader = Check(QStringLiteral("&Kopfzeile mit Ordnername"), headBox);
  FFileCount = Check(QStringLiteral("Datei&anzahl im Ordner"), headBox);
  FDirSize = Check(QStringLiteral("Ordner&größe"), headBox);
  FDirSizeNice = Check(QStringLiteral("in größter &Maßeinheit"), headBox);
  FCountOwn = Radio(QStringLiteral("Ordner ohne Unterordner"), headBox);
  FCountToLevel = Radio(QStringLiteral("Ordner inkl. Unterordner bis zur eingestellten Ebene"), headBox);
  FCountAll = Radio(QStringLiteral("Ordner inkl. Unterordner aller Ebenen"), headBox);
  FVolumeName = Check(QStringLiteral("Laufwerksnamen anzeigen, wenn der Pfad nur aus dem Laufwerk besteht"),
                      headBox);
  FCsvCols = Check(QStringLiteral("&CSV mehrspaltig"), headBox);
  FFooterCount = Check(QStringLiteral("Anzahl all&er Dateien"), headBox);
  FFooterSize = Check(QStringLiteral("Größe aller Da&teien"), headBox);
  auto* countGroup = new QButtonGroup(this);
  hl->addWidget(FGroupHeader);
  auto* inner = new QVBoxLayout;
  inner->setContentsMargins(24, 0, 0, 0);
  inner->addWidget(FFileCount);
  inner->addWidget(FDirSize);
  auto* nice = new QVBoxLayout;
  nice->setContentsMargins(24, 0, 0, 0);
  nice->addWidget(FDirSizeNice);
  inner->addLayout(nice);
  auto* counting = new QVBoxLayout;
  counting->setContentsMargins(24, 0, 0, 0);
  for (QRadioButton* r : {FCountOwn, FCountToLevel, FCountAll}) {
    countGroup->addButton(r);
    counting->addWidget(r);
  }
  inner->addLayout(counting);
  inner->addWidget(FVolumeName);
  inner->addWidget(FCsvCols);
  hl->addLayout(inner);
  hl->addSpacing(8);
  hl->addWidget(new QLabel(QStringLiteral("Fußzeile"), headBox));
  hl->addWidget(FFooterCount);
  hl->addWidget(FFooterSize);
  hl->addStretch();
  FVolumeName->setToolTip(FVolumeName->text());

  outer->addWidget(layoutBox, 1);
  outer->addWidget(headBox, 1);

  // Every button toggle stores the whole page; switching a radio emits toggled twice (off and on),
  // which only repeats the same Store.
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
           FList, FFoldersOnly, FTree, FShowEmptyDirs, FGroupHeader, FFileCount, FDirSize,
           FDirSizeNice, FCountOwn, FCountToLevel, FCountAll, FVolumeName, FCsvCols,
           FFooterCount, FFooterSize})
    connect(b, &QAbstractButton::toggled, this, [this] { Store(); });
  Refresh();
}

void LayoutPage::Refresh() {
  // While FUpdating is set, the toggled signals raised by setChecked reach Store and return at
  // once, so half-filled widgets never overwrite the options.
  FUpdating = true;
  // Any ListStyle other than Tree or FoldersOnly checks the list radio; likewise any count mode
  // other than all or to-level checks FCountOwn.
  const TLayoutOptions& o = FOptions;
  (o.ListStyle == TListLayout::Tree          ? FTree
   : o.ListStyle == TListLayout::FoldersOnly ? FFoldersOnly
                                             : FList)
      ->setChecked(true);
  FLevelSymbol->setText(Q(o.TreeLevelSymbol));
  FDirSymbol->setText(Q(o.TreeDirSymbol));
  FDirLastSymbol->setText(Q(o.TreeDirLastSymbol));
  FShowEmptyDirs->setChecked(o.ShowEmptyDirs);
  FGroupHeader->setChecked(o.GroupHeader);
  FFileCount->setChecked(o.ShowDirFileCount);
  FDirSize->setChecked(o.ShowDirSize);
  FDirSizeNice->setChecked(o.ShowDirSizeNice);
  (o.DirFileSizeCountSubDirs == dcSubDirsAll       ? FCountAll
   : o.DirFileSizeCountSubDirs == dcSubDirsToLevel ? FCountToLevel
                                                   : FCountOwn)
      ->setChecked(true);
  FVolumeName->setChecked(o.ShowVolumeName);
  FCsvCols->setChecked(o.HeaderFooterCSVwithCols);
  FFooterCount->setChecked(o.FooterFileCount);
  FFooterSize->setChecked(o.FooterFileSize);
  FUpdating = false;
  UpdateEnabling();
}

void LayoutPage::Store() {
  if (FUpdating) return;
  TLayoutOptions& o = FOptions;
  // The tree radio is tested first, then folders-only, with List as the remaining case.
  o.ListStyle = FTree->isChecked()          ? TListLayout::Tree
                : FFoldersOnly->isChecked() ? TListLayout::FoldersOnly
                                            : TListLayout::List;
  o.TreeLevelSymbol = S(FLevelSymbol->text());
  o.TreeDirSymbol = S(FDirSymbol->text());
  o.TreeDirLastSymbol = S(FDirLastSymbol->text());
  o.ShowEmptyDirs = FShowEmptyDirs->isChecked();
  o.GroupHeader = FGroupHeader->isChecked();
  o.ShowDirFileCount = FFileCount->isChecked();
  o.ShowDirSize = FDirSize->isChecked();
  o.ShowDirSizeNice = FDirSizeNice->isChecked();
  o.DirFileSizeCountSubDirs = FCountAll->isChecked()       ? dcSubDirsAll
                              : FCountToLevel->isChecked() ? dcSubDirsToLevel
                                                           : dcOwnFiles;
  o.ShowVolumeName = FVolumeName->isChecked();
  o.HeaderFooterCSVwithCols = FCsvCols->isChecked();
  o.FooterFileCount = FFooterCount->isChecked();
  o.FooterFileSize = FFooterSize->isChecked();
  UpdateEnabling();
  // OnChanged is optional and is called last, after the options and the enabling are up to date.
  if (OnChanged) OnChanged();
}

void LayoutPage::UpdateEnabling() {
  // The enabling flags come from the options, so this runs after Store or Refresh has settled
  // them; the three symbol edits and their default buttons share one flag.
  const TLayoutPageEnabling e = LayoutPageEnabling(FOptions);
  for (QWidget* w : std::initializer_list<QWidget*>{FLevelSymbol, FDirSymbol, FDirLastSymbol,
                                                    FSymbolButtons[0], FSymbolButtons[1],
                                                    FSymbolButtons[2]})
    w->setEnabled(e.TreeSymbols);
  FShowEmptyDirs->setEnabled(e.ShowEmptyDirs);
  FFileCount->setEnabled(e.ShowDirFileCount);
  FDirSize->setEnabled(e.ShowDirSize);
  FDirSizeNice->setEnabled(e.ShowDirSizeNice);
  for (QRadioButton* r : {FCountOwn, FCountToLevel, FCountAll}) r->setEnabled(e.CountChoice);
  FVolumeName->setEnabled(e.ShowVolumeName);
  FCsvCols->setEnabled(e.HeaderFooterCSVwithCols);
}

}  // namespace lw
