/*
 * Implements the button helper and DepthSelector, which maps three radio buttons and a spin box to
 * one depth number: 0 none, -1 all, 1 to 99 a level. FUpdating keeps changes made by
 * SetFolderDepth from raising changed(), and UpdateEnabling ties the spin box to both the level
 * choice and FEnabled.
 */
#include "gui/Widgets.h"

#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lw {

QPushButton* MakeButton(const QString& caption, QWidget* parent, std::function<void()> onClick) {
  auto* button = Named(new QPushButton(caption, parent), caption);
  // The parent is the context object, so the connection ends with the parent; the callable is
  // moved into the lambda.
  QObject::connect(button, &QPushButton::clicked, parent, [f = std::move(onClick)] { f(); });
  return button;
}

DepthSelector::DepthSelector(QWidget* parent, const QString& accessiblePrefix) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FNone = Named(new QRadioButton(QStringLiteral("&Keine"), this), QStringLiteral("Keine"));
  FAll = Named(new QRadioButton(QStringLiteral("A&lle"), this), QStringLiteral("Alle"));
  FLevel = Named(new QRadioButton(QStringLiteral("Nur bis Ebe&ne"), this),
                 QStringLiteral("Nur bis Ebene"));
  FNumber = Named(new QSpinBox(this), accessiblePrefix + QStringLiteral("Ebene"));
  FNumber->setRange(1, 99);
  FNumber->setValue(1);
  auto* row = new QHBoxLayout;
  row->addWidget(FLevel);
  row->addWidget(FNumber);
  row->addStretch();
  layout->addWidget(FNone);
  layout->addWidget(FAll);
  layout->addLayout(row);
  FAll->setChecked(true);
  // toggled fires for the button switched off and the one switched on; emitting only on `on` gives
  // one changed() per switch, while enabling is updated for both.
  for (QRadioButton* b : {FNone, FAll, FLevel})
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      UpdateEnabling();
      if (on && !FUpdating) emit changed();
    });
  connect(FNumber, &QSpinBox::valueChanged, this, [this] {
    if (!FUpdating) emit changed();
  });
  UpdateEnabling();
}

std::int32_t DepthSelector::FolderDepth() const {
  if (FNone->isChecked()) return 0;
  if (FAll->isChecked()) return -1;
  return FNumber->value();
}

void DepthSelector::SetFolderDepth(std::int32_t depth) {
  FUpdating = true;
  // Example: 5 sets the number, then checks the level; -3 checks "Alle"; 150 is clamped by the
  // spin box to 99.
  if (depth < 0) FAll->setChecked(true);
  else if (depth == 0) FNone->setChecked(true);
  else {
    FNumber->setValue(depth);
    FLevel->setChecked(true);
  }
  FUpdating = false;
  // Needed because no toggled arrives when the chosen button was already checked.
  UpdateEnabling();
}

void DepthSelector::SetCtrlsEnabled(bool enabled) {
  FEnabled = enabled;
  UpdateEnabling();
}

void DepthSelector::UpdateEnabling() {
  for (QRadioButton* b : {FNone, FAll, FLevel}) b->setEnabled(FEnabled);
  // FolderDepth reads the controls whether or not they are enabled.
  FNumber->setEnabled(FEnabled && FLevel->isChecked());
}

}  // namespace lw
