#include "TComboBox.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStringListModel>

#include "ControlWidget.h"
#include "Exceptions.h"
#include "QtText.h"
#include "ShortText.h"
#include "SysUtils.h"
#include "TApplication.h"

TComboBox::TComboBox(TComponent* owner)
    : TWinControl(owner, std::make_unique<ControlWidget>(new QComboBox)), items_(*this) {
  auto* box = Widget().As<QComboBox>();
  // Plain strings: the toolkit's default model makes an item object per entry, which
  // made a chooser of 100,000 names five times slower to fill.
  box->setModel(new QStringListModel(box));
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

std::string TComboBox::Text() const {
  if (style_ == csDropDownList) {
    const int index = ItemIndex();
    return index < 0 ? std::string() : items_.Strings(index);
  }
  std::string typed = FromQString(Widget().As<QComboBox>()->currentText());
  // A long entry is shown shortened; chosen and left as shown, it is the entry whole.
  const int index = ItemIndex();
  if (index >= 0 && typed == ShortText(items_.Strings(index))) {
    return items_.Strings(index);
  }
  return typed;
}

void TComboBox::SetText(const std::string& text) {
  auto* box = Widget().As<QComboBox>();
  if (style_ == csDropDownList) {
    int found = -1;
    for (int i = 0; i < items_.Count() && found < 0; ++i) {
      if (items_.Strings(i) == text) {
        found = i;
      }
    }
    box->setCurrentIndex(found);
  } else {
    box->setEditText(ToQString(text));
  }
}

void TComboBox::ItemAdded(const std::string& text) {
  auto* box = Widget().As<QComboBox>();
  // The toolkit chooses the first entry put into an empty box; the class library does not.
  const int index = box->currentIndex();
  const QString typed = box->currentText();
  box->addItem(ToQString(ShortText(text)));
  box->setCurrentIndex(index);
  if (style_ == csDropDown) {
    box->setEditText(typed);
  }
}

void TComboBox::ItemsReplaced(const std::vector<std::string>& texts, bool cleared) {
  auto* box = Widget().As<QComboBox>();
  const int index = cleared ? -1 : box->currentIndex();
  const QString typed = box->currentText();
  QStringList entries;
  entries.reserve(static_cast<qsizetype>(texts.size()));
  for (const std::string& text : texts) {
    entries.append(ToQString(ShortText(text)));
  }
  static_cast<QStringListModel*>(box->model())->setStringList(entries);
  box->setCurrentIndex(index);
  if (style_ == csDropDown) {
    box->setEditText(typed);
  }
}

void TComboBox::ItemsCleared() {
  auto* box = Widget().As<QComboBox>();
  const QString typed = box->currentText();
  box->clear();
  if (style_ == csDropDown) {
    box->setEditText(typed);
  }
}
