/*
 * Builds the file-filter page of a listing: file masks with templates, ten attribute filters, size
 * limits and date conditions. Mask, attribute and size widgets each write their own value into
 * FListing's MaskChoice or Filters as soon as the user changes it. The date widgets are instead
 * stored all together by StoreDates. Refresh pushes the whole stored state back into the widgets
 * with FUpdating set, so the change handlers do not write half-updated values back. RefreshMasks
 * does the same for the mask fields alone. Each TDateTime value is split into a whole-day part for
 * the date editor and a day fraction for the time editor.
 */
#include "gui/FilesPage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyle>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

#include "app/Listing.h"
#include "gui/FileMaskDialog.h"
#include "gui/QtMessages.h"
#include "gui/Widgets.h"
#include "scan/FileMaskEditor.h"

namespace lw {
namespace {

// Captions of the ten attribute rows. Index i here matches index i of Filters.Attributes and of
// FAttributes.
constexpr const char* kAttributeCaptions[10] = {
    "Archiv",      "Versteckt", "Schreibgeschützt", "System",        "Komprimiert",
    "Verschlüsselt", "Temporär", "Offline",         "Reparse Point", "Sparse-Datei"};

// Day zero of the TDateTime count: the whole part of a value counts days from here, and the
// fraction is the time of day.
const QDate kDayZero(1899, 12, 30);

// The time part is dropped with floor, so 2.75 becomes kDayZero plus 2 days, and -0.25 becomes the
// day before kDayZero.
QDate ToQDate(TDateTime value) { return kDayZero.addDays(static_cast<qint64>(std::floor(value))); }
// The result is a whole number of days and is negative for dates before kDayZero.
TDateTime FromQDate(const QDate& date) { return static_cast<TDateTime>(kDayZero.daysTo(date)); }
QTime ToQTime(TDateTime value) {
  const double fraction = value - std::floor(value);
  // Example: 2.75 has the fraction 0.75, which is 64800000 ms, or 18:00:00. The clamp is needed
  // because a fraction just below 1 can round to 86400000, which is not a valid time of day.
  return QTime::fromMSecsSinceStartOfDay(
      std::min(86399999, static_cast<int>(std::lround(fraction * 86400000.0))));
}
// This is the inverse of ToQTime: 18:00:00 gives 64800000 / 86400000 = 0.75.
TDateTime FromQTime(const QTime& time) { return time.msecsSinceStartOfDay() / 86400000.0; }

}  // namespace

FilesPage::FilesPage(TListing& listing, IMessages& messages, QWidget* parent)
    : QWidget(parent), FListing(listing), FMessages(messages) {
  auto* grid = new QGridLayout(this);

  // --- "Dateinamen"
  auto* names = new QGroupBox(QStringLiteral("Dateinamen"), this);
  auto* nl = new QGridLayout(names);
  FInclude = Named(new QLineEdit(names), QStringLiteral("Einschließen Dateimaske"));
  FTemplate = Named(new QComboBox(names), QStringLiteral("Vorlage"));
  FExclude = Named(new QLineEdit(names), QStringLiteral("Ausschließen Dateimaske"));
  auto* includeLabel = new QLabel(QStringLiteral("&Einschließen Dateimaske"), names);
  includeLabel->setBuddy(FInclude);
  auto* templateLabel = new QLabel(QStringLiteral("&Vorlage"), names);
  templateLabel->setBuddy(FTemplate);
  auto* excludeLabel = new QLabel(QStringLiteral("A&usschließen Dateimaske"), names);
  excludeLabel->setBuddy(FExclude);
  auto* help = Named(new QLabel(QStringLiteral("<a href=\"#\">Was sind Dateimasken?</a>"), names),
                     QStringLiteral("Was sind Dateimasken?"));
  help->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // The link target "#" is never followed. Activating the link only shows FileMaskHelpText.
  connect(help, &QLabel::linkActivated, this, [this] { FMessages.Info(FileMaskHelpText()); });
  nl->addWidget(includeLabel, 0, 0);
  nl->addWidget(FInclude, 0, 1);
  nl->addWidget(templateLabel, 0, 2);
  nl->addWidget(FTemplate, 0, 3);
  nl->addWidget(excludeLabel, 1, 0);
  nl->addWidget(FExclude, 1, 1);
  nl->addWidget(MakeButton(QStringLiteral("&Bearbeiten..."), names, [this] { EditGroups(); }), 1, 3);
  nl->addWidget(help, 2, 0, 1, 2);
  nl->setColumnStretch(1, 2);
  nl->setColumnStretch(3, 1);
  // textEdited fires only for user typing, so the setText calls in RefreshMasks never reach this
  // handler. The typed mask can change the selected template. That change is set under FUpdating,
  // so the combo's handler does not Choose the template and overwrite the typed text.
  connect(FInclude, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (FUpdating) return;
    FListing.MaskChoice.IncludeTyped(S(text));
    FUpdating = true;
    FTemplate->setCurrentIndex(FListing.MaskChoice.Selected);
    FUpdating = false;
  });
  // Works the same way as the include field, but for the exclude mask.
  connect(FExclude, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (FUpdating) return;
    FListing.MaskChoice.ExcludeTyped(S(text));
    FUpdating = true;
    FTemplate->setCurrentIndex(FListing.MaskChoice.Selected);
    FUpdating = false;
  });
  // The index is -1 while the combo is cleared. Choosing a template rewrites both mask fields
  // through RefreshMasks.
  connect(FTemplate, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (FUpdating || index < 0) return;
    FListing.MaskChoice.Choose(index);
    RefreshMasks();
  });

  // --- "Attribute"
  auto* attributes = new QGroupBox(QStringLiteral("Attribute"), this);
  auto* al = new QGridLayout(attributes);
  const QString heads[3] = {QStringLiteral("Ja"), QStringLiteral("Nein"), QStringLiteral("Ignorieren")};
  // Stored values are Ja = 1, Nein = 2 and Ignorieren = 0. Refresh uses these ids to find the
  // radio that should be checked.
  const int ids[3] = {1, 2, 0};
  for (int c = 0; c < 3; ++c) al->addWidget(new QLabel(heads[c], attributes), 0, c + 1, Qt::AlignHCenter);
  for (int i = 0; i < 10; ++i) {
    const QString caption = QString::fromUtf8(kAttributeCaptions[i]);
    al->addWidget(new QLabel(caption, attributes), i + 1, 0);
    auto* group = new QButtonGroup(attributes);
    for (int c = 0; c < 3; ++c) {
      auto* radio = Named(new QRadioButton(attributes), caption + ": " + heads[c]);
      group->addButton(radio, ids[c]);
      al->addWidget(radio, i + 1, c + 1, Qt::AlignHCenter);
    }
    // A click changes only this row's entry in Filters.Attributes and then re-evaluates the
    // warning.
    connect(group, &QButtonGroup::idClicked, this, [this, i](int id) {
      FListing.Filters.Attributes[static_cast<size_t>(i)] = static_cast<std::uint8_t>(id);
      UpdateWarning();
    });
    FAttributes[static_cast<size_t>(i)] = group;
  }
  // setAll runs Refresh rather than setting the groups one by one, so the radios of all ten rows
  // show the new value.
  auto setAll = [this](std::uint8_t value) {
    FListing.Filters.Attributes.fill(value);
    Refresh();
  };
  auto* allRow = new QHBoxLayout;
  allRow->addWidget(MakeButton(QStringLiteral("Alle Ja"), attributes, [setAll] { setAll(1); }));
  allRow->addWidget(MakeButton(QStringLiteral("Alle Nein"), attributes, [setAll] { setAll(2); }));
  allRow->addWidget(MakeButton(QStringLiteral("Ignorieren"), attributes, [setAll] { setAll(0); }));
  al->addLayout(allRow, 11, 0, 1, 4);
  FWarningIcon = new QLabel(attributes);
  const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
  FWarningIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize, iconSize));
  FWarning = Named(new QLabel(QStringLiteral("Um alle Dateien anzuzeigen, setzen Sie alle Attribute "
                                             "auf \"Ignorieren\"."),
                              attributes),
                   QStringLiteral("Warnung"));
  FWarning->setWordWrap(true);
  auto* warnRow = new QHBoxLayout;
  warnRow->addWidget(FWarningIcon, 0, Qt::AlignTop);
  warnRow->addWidget(FWarning, 1);
  al->addLayout(warnRow, 12, 0, 1, 4);

  // --- "Größe"
  auto* size = new QGroupBox(QStringLiteral("Größe"), this);
  auto* sl = new QGridLayout(size);
  // Accepts only digits or empty text. One validator, owned by the page, is shared by both size
  // fields.
  auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
  auto sizeRow = [&](int row, const QString& caption, QCheckBox*& check, QLineEdit*& edit,
                     QLabel*& label) {
    check = Named(new QCheckBox(caption, size), QString(caption).remove('&'));
    edit = Named(new QLineEdit(size), QString(caption).remove('&') + QStringLiteral(" (Bytes)"));
    edit->setValidator(digits);
    label = new QLabel(QStringLiteral("Bytes"), size);
    // The minimum width fits a long sample text, so the column does not jump as UpdateSizeLabels
    // rewrites the label.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("Bytes = 1.023,9 MB")));
    sl->addWidget(check, row, 0);
    sl->addWidget(edit, row, 1);
    sl->addWidget(label, row, 2);
  };
  sizeRow(0, QStringLiteral("&Größer als"), FSizeMin, FSizeMinValue, FSizeMinLabel);
  sizeRow(1, QStringLiteral("&Kleiner als"), FSizeMax, FSizeMaxValue, FSizeMaxLabel);
  sl->setColumnStretch(1, 1);
  // Unchecking only disables the edit. The typed limit stays in FileSizeMinValue.
  connect(FSizeMin, &QCheckBox::toggled, this, [this](bool on) {
    FListing.Filters.FileSizeMin = on;
    FSizeMinValue->setEnabled(on);
  });
  connect(FSizeMax, &QCheckBox::toggled, this, [this](bool on) {
    FListing.Filters.FileSizeMax = on;
    FSizeMaxValue->setEnabled(on);
  });
  // textChanged also fires for setText in Refresh and for clear() in SizeEdited, so SizeEdited
  // runs in those cases too.
  connect(FSizeMinValue, &QLineEdit::textChanged, this, [this] { SizeEdited(FSizeMinValue, FLastMin); });
  connect(FSizeMaxValue, &QLineEdit::textChanged, this, [this] { SizeEdited(FSizeMaxValue, FLastMax); });

  // --- "Datum"
  auto* date = new QGroupBox(QStringLiteral("Datum"), this);
  auto* dl = new QGridLayout(date);
  FDateType = Named(new QComboBox(date), QStringLiteral("Datum"));
  FDateType->addItems({QStringLiteral("Datum nicht beachten"), QStringLiteral("Erstellungsdatum"),
                       QStringLiteral("Änderungsdatum"), QStringLiteral("Letzter Zugriff")});
  FPeriod = Named(new QRadioButton(QStringLiteral("&Innerhalb der letzten"), date),
                  QStringLiteral("Innerhalb der letzten"));
  FPeriodValue = Named(new QSpinBox(date), QStringLiteral("Anzahl"));
  FPeriodValue->setRange(0, 9999);
  FPeriodType = Named(new QComboBox(date), QStringLiteral("Einheit"));
  FPeriodType->addItems({QStringLiteral("Minuten"), QStringLiteral("Stunden"), QStringLiteral("Tage"),
                         QStringLiteral("Wochen"), QStringLiteral("Monate"), QStringLiteral("Jahre")});
  FRange = Named(new QRadioButton(QStringLiteral("Zei&traum"), date), QStringLiteral("Zeitraum"));
  auto rangeRow = [&](const QString& caption, QCheckBox*& check, QDateEdit*& d, QTimeEdit*& t,
                      QLabel*& uhr) {
    check = Named(new QCheckBox(caption, date), caption + QStringLiteral(" (Datum)"));
    d = Named(new QDateEdit(date), caption + QStringLiteral(" Datum"));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    t = Named(new QTimeEdit(date), caption + QStringLiteral(" Uhrzeit"));
    t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    uhr = new QLabel(QStringLiteral("Uhr"), date);
  };
  rangeRow(QStringLiteral("Größer als"), FDateMinUse, FDateMin, FTimeMin, FUhrMin);
  rangeRow(QStringLiteral("Kleiner als"), FDateMaxUse, FDateMax, FTimeMax, FUhrMax);
  dl->addWidget(FDateType, 0, 0, 1, 5);
  dl->addWidget(FPeriod, 1, 0);
  dl->addWidget(FPeriodValue, 1, 1);
  dl->addWidget(FPeriodType, 1, 2, 1, 2);
  dl->addWidget(FRange, 2, 0);
  dl->addWidget(FDateMinUse, 3, 0);
  dl->addWidget(FDateMin, 3, 1, 1, 2);
  dl->addWidget(FTimeMin, 3, 3);
  dl->addWidget(FUhrMin, 3, 4);
  dl->addWidget(FDateMaxUse, 4, 0);
  dl->addWidget(FDateMax, 4, 1, 1, 2);
  dl->addWidget(FTimeMax, 4, 3);
  dl->addWidget(FUhrMax, 4, 4);
  // This handler is shared by every date widget. Each change stores all date fields at once and
  // then updates which date widgets are enabled. Nothing is stored while Refresh holds FUpdating.
  auto dateChanged = [this] {
    if (FUpdating) return;
    StoreDates();
    UpdateDateEnabling();
  };
  connect(FDateType, &QComboBox::currentIndexChanged, this, dateChanged);
  connect(FPeriod, &QRadioButton::toggled, this, dateChanged);
  connect(FPeriodValue, &QSpinBox::valueChanged, this, dateChanged);
  connect(FPeriodType, &QComboBox::currentIndexChanged, this, dateChanged);
  for (QCheckBox* c : {FDateMinUse, FDateMaxUse}) connect(c, &QCheckBox::toggled, this, dateChanged);
  for (QDateEdit* d : {FDateMin, FDateMax}) connect(d, &QDateEdit::dateChanged, this, dateChanged);
  for (QTimeEdit* t : {FTimeMin, FTimeMax}) connect(t, &QTimeEdit::timeChanged, this, dateChanged);

  // If ShowAllFiles returns false, nothing changes. Otherwise the masks become "*.*" and empty,
  // and Refresh shows the filters that ShowAllFiles may have reset.
  auto* showAll = MakeButton(QStringLiteral("Alle Dateien &anzeigen..."), this, [this] {
    if (!FListing.Filters.ShowAllFiles(FMessages)) return;
    FListing.MaskChoice.IncludeTyped("*.*");
    FListing.MaskChoice.ExcludeTyped("");
    FListing.MaskChoice.DisplayFileMasks(FListing.FileExtensions, "*.*", "");
    Refresh();
  });

  grid->addWidget(names, 0, 0, 1, 2);
  grid->addWidget(attributes, 1, 0, 2, 1);
  grid->addWidget(size, 1, 1);
  grid->addWidget(date, 2, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(showAll);
  grid->setRowStretch(3, 1);  // spare height below the groups, not inside them
  grid->addLayout(bottom, 4, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  Refresh();
}

// The previous FUpdating value is saved and restored, so a call from inside Refresh does not clear
// Refresh's own guard too early. Clearing and refilling the combo emits currentIndexChanged, and
// the guard keeps that from calling Choose.
void FilesPage::RefreshMasks() {
  const bool was = FUpdating;
  FUpdating = true;
  FTemplate->clear();
  for (const auto& entry : FListing.MaskChoice.Entries) FTemplate->addItem(Q(entry.Caption));
  FTemplate->setCurrentIndex(FListing.MaskChoice.Selected);
  FInclude->setText(Q(FListing.MaskChoice.IncludeField()));
  FExclude->setText(Q(FListing.MaskChoice.ExcludeField()));
  FUpdating = was;
}

// Once FUpdating is set, the date, mask and template handlers stay quiet, so stored values are not
// overwritten by widgets that have not been refreshed yet.
void FilesPage::Refresh() {
  FUpdating = true;
  RefreshMasks();
  const TFileFilterSettings& f = FListing.Filters;
  for (size_t i = 0; i < FAttributes.size(); ++i)
    if (QAbstractButton* b = FAttributes[i]->button(f.Attributes[i])) b->setChecked(true);
  FSizeMin->setChecked(f.FileSizeMin);
  FSizeMax->setChecked(f.FileSizeMax);
  FSizeMinValue->setEnabled(f.FileSizeMin);
  FSizeMaxValue->setEnabled(f.FileSizeMax);
  // FLastMin and FLastMax hold the last accepted text of each size field.
  FLastMin = Q(f.FileSizeMinValue);
  FLastMax = Q(f.FileSizeMaxValue);
  FSizeMinValue->setText(FLastMin);
  FSizeMaxValue->setText(FLastMax);
  // The clamps match the item counts: four date types and six period units.
  FDateType->setCurrentIndex(std::clamp(f.DateType, 0, 3));
  (f.FileDatePeriod ? FPeriod : FRange)->setChecked(true);
  FPeriodValue->setValue(f.FileDatePeriodValue);
  FPeriodType->setCurrentIndex(std::clamp(f.FileDatePeriodType, 0, 5));
  FDateMinUse->setChecked(f.FileDateMinUse);
  FDateMaxUse->setChecked(f.FileDateMaxUse);
  FDateMin->setDate(ToQDate(f.FileDateMin));
  FDateMax->setDate(ToQDate(f.FileDateMax));
  FTimeMin->setTime(ToQTime(f.FileTimeMin));
  FTimeMax->setTime(ToQTime(f.FileTimeMax));
  FUpdating = false;
  // These calls read only Filters, so they run after the guard is cleared.
  UpdateWarning();
  UpdateSizeLabels();
  UpdateDateEnabling();
}

void FilesPage::UpdateWarning() {
  // The hint is shown whenever AttributesFiltered reports that an attribute is filtered, and
  // hidden otherwise.
  const bool show = FListing.Filters.AttributesFiltered();
  FWarning->setVisible(show);
  FWarningIcon->setVisible(show);
}

// Invalid text causes a beep and clears the field. The clear emits textChanged again, so this
// method runs a second time with empty text. After any accepted edit, both fields are copied into
// Filters, whichever one changed.
void FilesPage::SizeEdited(QLineEdit* edit, QString& last) {
  const QString text = edit->text();
  if (!SizeFieldTextValid(S(text))) {
    QApplication::beep();
    edit->clear();
    return;
  }
  last = text;
  FListing.Filters.FileSizeMinValue = S(FSizeMinValue->text());
  FListing.Filters.FileSizeMaxValue = S(FSizeMaxValue->text());
  UpdateSizeLabels();
}

void FilesPage::UpdateSizeLabels() {
  FSizeMinLabel->setText(Q(SizeFieldLabel(S(FSizeMinValue->text()), GlobalFormatSettings())));
  FSizeMaxLabel->setText(Q(SizeFieldLabel(S(FSizeMaxValue->text()), GlobalFormatSettings())));
}

// Every date field is written from the widgets, including disabled ones. A hidden limit therefore
// keeps whatever value its picker shows.
void FilesPage::StoreDates() {
  TFileFilterSettings& f = FListing.Filters;
  f.DateType = FDateType->currentIndex();
  f.FileDatePeriod = FPeriod->isChecked();
  f.FileDatePeriodValue = FPeriodValue->value();
  f.FileDatePeriodType = FPeriodType->currentIndex();
  f.FileDateMinUse = FDateMinUse->isChecked();
  f.FileDateMaxUse = FDateMaxUse->isChecked();
  f.FileDateMin = FromQDate(FDateMin->date());
  f.FileDateMax = FromQDate(FDateMax->date());
  f.FileTimeMin = FromQTime(FTimeMin->time());
  f.FileTimeMax = FromQTime(FTimeMax->time());
}

// DateGroupState decides from the stored filters which date widgets are usable. That is why the
// change handler calls StoreDates first.
void FilesPage::UpdateDateEnabling() {
  const DateGroupEnabling e = DateGroupState(FListing.Filters);
  FPeriod->setEnabled(e.PeriodRadios);
  FRange->setEnabled(e.PeriodRadios);
  FPeriodValue->setEnabled(e.PeriodControls);
  FPeriodType->setEnabled(e.PeriodControls);
  for (QWidget* w : std::initializer_list<QWidget*>{FDateMinUse, FDateMaxUse, FUhrMin, FUhrMax})
    w->setEnabled(e.RangeChecks);
  FDateMin->setEnabled(e.MinPickers);
  FTimeMin->setEnabled(e.MinPickers);
  FDateMax->setEnabled(e.MaxPickers);
  FTimeMax->setEnabled(e.MaxPickers);
}

// The dialog edits FileExtensions and MaskChoice in place. The mask combo and fields are rebuilt
// only after OK.
void FilesPage::EditGroups() {
  FileMaskDialog dialog(FListing.FileExtensions, FListing.MaskChoice, FMessages, this);
  if (dialog.exec() == QDialog::Accepted) RefreshMasks();
}

}  // namespace lw
