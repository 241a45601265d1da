#pragma once
// The page "Ordner": the available folders (a folders-only tree over the file system with
// its places and path bar, the "Pfad eingeben" field, the clipboard) and the chosen folders
// with their depth and exclusion. The rules live in TFolderListEditor and WizardRules.

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTreeView;
class QTreeWidget;

namespace lw {

class DepthSelector;
class TListing;
class IMessages;

class FolderPage : public QWidget {
  Q_OBJECT
 public:
  FolderPage(TListing& listing, IMessages& messages, QWidget* parent);

  /// Rebuilds the chosen-folders list from the listing.
  void Refresh();
  /// The source radio buttons follow the stored choice ("AddDirFrom").
  void LoadSourceChoice();
  /// Stores the source choice into the program settings.
  void SaveSourceChoice();

  QSplitter* Splitter() const { return FSplitter; }
  QLineEdit* PathEdit() const { return FPathEdit; }
  QTreeWidget* List() const { return FList; }
  /// The folder selected in the tree, if any.
  std::optional<std::string> TreeFolder() const;
  /// Selects a folder in the tree (expanding its parents).
  void SelectTreeFolder(const QString& path);

  /// "Ordner hinzufügen" from the chosen source.
  void AddFolder();
  /// Dropped or pasted data: local folders of a text/uri-list.
  void DropMime(const QMimeData* data);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<int> Selection() const;
  int Focused() const;
  void SelectRows(const std::vector<int>& rows);
  void SelectionChanged();
  void RefreshRow(int index);
  void RemoveSelected();
  void MoveSelected(int delta);
  void ChangeDefaultDepth();
  void OpenSelected();
  void ListMenu(const QPoint& pos);

  TListing& FListing;
  IMessages& FMessages;
  QSplitter* FSplitter;
  QRadioButton* FFromClipboard;
  QRadioButton* FFromField;
  QRadioButton* FFromTree;
  QLineEdit* FPathEdit;
  QComboBox* FPlaces;
  QTreeView* FTree;
  QFileSystemModel* FTreeModel;
  QLineEdit* FPathBar;
  QTreeWidget* FList = nullptr;
  QPushButton* FRemove;
  QPushButton* FClear;
  QPushButton* FUp;
  QPushButton* FDown;
  DepthSelector* FDepth;
  QLabel* FDefaultLabel;
  QCheckBox* FIgnore;
  bool FUpdating = false;
};

}  // namespace lw
