/*
 * Shows a list of items with columns in a QTreeWidget used as a flat table. Columns and items live
 * in columns_ and items_; the methods for their changes copy them into the tree, where the row at
 * an index stands for the item at that index. The one path back is the user's edit of a caption,
 * which the tree reports and CaptionEdited stores. Since the tree reports the program's own
 * changes in the same way, the methods that write to rows block its signals meanwhile.
 */
#include "TListView.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "ControlWidget.h"
#include "QtText.h"
#include "ShortText.h"

namespace {
Qt::Alignment ToQtAlignment(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify:
      return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case taLeftJustify:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}
// A row for the tree; editable unless the list is read-only.
QTreeWidgetItem* NewRow(bool readOnly) {
  auto* row = new QTreeWidgetItem();
  if (!readOnly) {
    row->setFlags(row->flags() | Qt::ItemIsEditable);
  }
  return row;
}

// Puts the item's caption and sub-items into the row, one per column.
void ShowItem(const TListItem& item, const TListColumns& columns, QTreeWidgetItem& row) {
  for (int column = 0; column < columns.Count(); ++column) {
    // Column 0 is the caption, so column 3 shows sub-item 2. An item with fewer sub-items gives a
    // null text, and its cell is set empty, which also wipes what it showed before.
    const int subItem = column - 1;
    const std::string* text = column == 0 ? &item.Caption()
                              : subItem < item.SubItems().Count()
                                  ? &item.SubItems().Strings(subItem)
                                  : nullptr;
    row.setText(column, text == nullptr ? QString() : ToQString(ShortText(*text)));
    row.setTextAlignment(column, ToQtAlignment(columns.Items(column)->Alignment()));
  }
}

// Highlights a list's current row (the first, when none is current) as the keyboard brings
// the focus to a list with no selection, so that the focus shows on a row and not only as
// a dotted line around it.
class KeyboardFocusHighlighter : public QObject {
 public:
  explicit KeyboardFocusHighlighter(QTreeWidget& tree) : tree_(tree) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A mouse click is left out because it picks a row itself. An empty list has no row to
    // highlight, and an existing selection stays as it is.
    if (event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason &&
        tree_.selectedItems().isEmpty() && tree_.topLevelItemCount() > 0) {
      QTreeWidgetItem* current = tree_.currentItem();
      // With single selection, making a row current also selects it, and that is what highlights
      // it.
      tree_.setCurrentItem(current != nullptr ? current : tree_.topLevelItem(0));
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QTreeWidget& tree_;
};

}  // namespace

TListView::TListView(TComponent* owner)
    : TWinControl(owner, std::make_unique<ControlWidget>(new QTreeWidget)),
      columns_(*this),
      items_(*this) {
  auto* tree = Widget().As<QTreeWidget>();
  tree->setRootIsDecorated(false);
  tree->setItemsExpandable(false);
  tree->setUniformRowHeights(true);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  // A new QTreeWidget starts with one column; the list shows none until ColumnsChanged sets their
  // number.
  tree->setColumnCount(0);
  tree->header()->setStretchLastSection(false);
  tree->header()->setSectionsMovable(false);
  auto highlighter = std::make_unique<KeyboardFocusHighlighter>(*tree);
  tree->installEventFilter(highlighter.get());
  Widget().watchers.push_back(std::move(highlighter));
  // itemChanged comes for a change of text, flags or alignment, whoever made it. Only column 0 is
  // taken back, so an edit in a sub-item's column changes the row shown but not the item.
  QObject::connect(tree, &QTreeWidget::itemChanged, [this, tree](QTreeWidgetItem* row, int column) {
    if (column == 0) {
      CaptionEdited(tree->indexOfTopLevelItem(row));
    }
  });
  // These calls need the tree made above; SetReadOnly also gives readOnly_ the value that NewRow
  // is later passed.
  SetRowSelect(false);
  SetReadOnly(false);
  SetColumnClick(true);
}

void TListView::SetRowSelect(bool rowSelect) {
  auto* tree = Widget().As<QTreeWidget>();
  tree->setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows
                                       : QAbstractItemView::SelectItems);
  tree->setAllColumnsShowFocus(rowSelect);
}

void TListView::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  auto* tree = Widget().As<QTreeWidget>();
  tree->setEditTriggers(readOnly_ ? QAbstractItemView::NoEditTriggers
                                  : QAbstractItemView::SelectedClicked |
                                        QAbstractItemView::EditKeyPressed);
  // Changing a row's flags emits itemChanged for it; unblocked, each row would pass through
  // CaptionEdited. The triggers above hold for the whole tree, the flags for one row, so both have
  // to be switched.
  const QSignalBlocker blocker(tree);
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = tree->topLevelItem(i);
    row->setFlags(readOnly_ ? row->flags() & ~Qt::ItemIsEditable
                            : row->flags() | Qt::ItemIsEditable);
  }
}

void TListView::SetColumnClick(bool columnClick) {
  Widget().As<QTreeWidget>()->header()->setSectionsClickable(columnClick);
}

void TListView::ColumnsChanged() {
  auto* tree = Widget().As<QTreeWidget>();
  const int count = columns_.Count();
  tree->setColumnCount(count);
  QTreeWidgetItem* header = tree->headerItem();
  for (int column = 0; column < count; ++column) {
    const TListColumn& listColumn = *columns_.Items(column);
    header->setText(column, ToQString(listColumn.Caption()));
    header->setTextAlignment(column, ToQtAlignment(listColumn.Alignment()));
    tree->setColumnWidth(column, listColumn.Width());
  }
  // Rows are written again because their cells' texts and alignments depend on the columns.
  for (int i = 0; i < items_.Count(); ++i) {
    ItemChanged(*items_.Item(i));
  }
}

void TListView::ItemAdded() {
  auto* tree = Widget().As<QTreeWidget>();
  const QSignalBlocker blocker(tree);
  // The row goes in at the end and without text; ItemChanged finds it by the item's index and
  // fills it.
  tree->addTopLevelItem(NewRow(readOnly_));
}

void TListView::ItemChanged(const TListItem& item) {
  auto* tree = Widget().As<QTreeWidget>();
  QTreeWidgetItem* row = tree->topLevelItem(item.Index());
  // topLevelItem gives null for an index that has no row.
  if (row == nullptr) {
    return;
  }
  // This silences the tree's own signals only. Its model is a separate object and still tells the
  // view to repaint.
  const QSignalBlocker blocker(tree);
  ShowItem(item, columns_, *row);
}

void TListView::ItemsReplaced() {
  auto* tree = Widget().As<QTreeWidget>();
  const QSignalBlocker blocker(tree);
  // The new rows are filled before they join the tree, so it takes them in one insertion instead
  // of hearing of each cell.
  QList<QTreeWidgetItem*> rows;
  rows.reserve(items_.Count());
  for (int i = 0; i < items_.Count(); ++i) {
    rows.append(NewRow(readOnly_));
    ShowItem(*items_.Item(i), columns_, *rows.back());
  }
  // Clearing deletes the old rows, and the selection and current row go with them.
  tree->clear();
  tree->addTopLevelItems(rows);
}

void TListView::ItemsCleared() {
  auto* tree = Widget().As<QTreeWidget>();
  const QSignalBlocker blocker(tree);
  tree->clear();
}

void TListView::CaptionEdited(int index) {
  // The index is -1 when the changed row is not a top-level one, as with the header's item.
  if (index < 0 || index >= items_.Count()) {
    return;
  }
  TListItem& item = *items_.Item(index);
  std::string edited = FromQString(Widget().As<QTreeWidget>()->topLevelItem(index)->text(0));
  // A long caption is shown shortened; left as shown, it stays whole.
  if (edited != ShortText(item.caption_)) {
    item.caption_ = std::move(edited);
  }
}
