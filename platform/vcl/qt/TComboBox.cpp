#include "TComboBox.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QSignalBlocker>
#include <algorithm>
#include <string_view>

#include "ControlWidget.h"
#include "Exceptions.h"
#include "QtText.h"
#include "ShortText.h"
#include "SysUtils.h"
#include "TApplication.h"

namespace {

// The entries as the box shows them, one after another in one string: the toolkit's own
// models make an object or a string per entry, which made a chooser of 100,000 names five
// times slower to fill and took a quarter as much memory again as the file they came from.
class ShownEntries : public QAbstractListModel {
 public:
  explicit ShownEntries(QObject* parent) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(ends_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
      return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    const std::size_t begin = row == 0 ? 0 : ends_[row - 1];
    return QString::fromUtf8(text_.data() + begin, static_cast<qsizetype>(ends_[row] - begin));
  }

  void Replace(const std::vector<std::string>& texts) {
    beginResetModel();
    std::size_t size = 0;
    for (const std::string& text : texts) {
      size += std::min(text.size(), kLongestShownText + std::string_view("…").size());
    }
    text_.clear();
    text_.shrink_to_fit();
    text_.reserve(size);
    ends_.clear();
    ends_.shrink_to_fit();
    ends_.reserve(texts.size());
    for (const std::string& text : texts) {
      Append(text);
    }
    endResetModel();
  }

  void Add(const std::string& text) {
    const auto row = static_cast<int>(ends_.size());
    beginInsertRows({}, row, row);
    Append(text);
    endInsertRows();
  }

 private:
  void Append(std::string_view text) {
    if (text.size() <= kLongestShownText) {
      text_.append(text);
    } else {
      text_.append(ShortText(text));
    }
    ends_.push_back(text_.size());
  }

  std::string text_;
  // Where each entry ends in text_, and the next begins.
  std::vector<std::size_t> ends_;
};

ShownEntries& ShownEntriesOf(QComboBox& box) {
  return *static_cast<ShownEntries*>(box.model());
}

}  // namespace

TComboBox::TComboBox(TComponent* owner)
    : TWinControl(owner, std::make_unique<ControlWidget>(new QComboBox)), items_(*this) {
  auto* box = Widget().As<QComboBox>();
  box->setModel(new ShownEntries(box));
  // The toolkit tells a user's choice apart: it reports "activated" for it alone.
  QObject::connect(box, &QComboBox::activated,
                   [this](int) { Application->DispatchEvent(OnClick); });
  SetStyle(csDropDown);
}

void TComboBox::SetStyle(TComboBoxStyle style) {
  style_ = style;
  auto* box = Widget().As<QComboBox>();
  const QSignalBlocker blocker(box);
  box->setEditable(style_ == csDropDown);
  if (style_ == csDropDown) {
    // Typed text never becomes an entry of its own.
    box->setInsertPolicy(QComboBox::NoInsert);
  }
}

int TComboBox::ItemIndex() const {
  return Widget().As<QComboBox>()->currentIndex();
}

void TComboBox::SetItemIndex(int index) {
  if (index < -1 || index >= items_.Count()) {
    RaiseIndexError("listy", index);
  }
  Widget().As<QComboBox>()->setCurrentIndex(index);
}

std::string TComboBox::TypedText() const {
  return FromQString(Widget().As<QComboBox>()->currentText());
}

void TComboBox::SetTypedText(const std::string& text) {
  Widget().As<QComboBox>()->setEditText(ToQString(text));
}

void TComboBox::ItemAdded(const std::string& text) {
  auto* box = Widget().As<QComboBox>();
  // The toolkit chooses the first entry put into an empty box; the class library does not.
  const int index = box->currentIndex();
  const QString typed = box->currentText();
  ShownEntriesOf(*box).Add(text);
  box->setCurrentIndex(index);
  if (style_ == csDropDown) {
    box->setEditText(typed);
  }
}

void TComboBox::ItemsReplaced(const std::vector<std::string>& texts, bool cleared) {
  auto* box = Widget().As<QComboBox>();
  const int index = cleared ? -1 : box->currentIndex();
  const QString typed = box->currentText();
  ShownEntriesOf(*box).Replace(texts);
  box->setCurrentIndex(index);
  if (style_ == csDropDown) {
    box->setEditText(typed);
  }
}

void TComboBox::ItemsCleared() {
  auto* box = Widget().As<QComboBox>();
  const QString typed = box->currentText();
  ShownEntriesOf(*box).Replace({});
  if (style_ == csDropDown) {
    box->setEditText(typed);
  }
}
