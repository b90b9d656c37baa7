/*
 * Builds a dialog's widgets from control templates and reports their events through one callback
 * that receives the control id and a notification code. MakeDialogControl has to be called in
 * template order, because a radio button joins the group of the radio button made just before it;
 * that state is kept in properties of the parent widget. An up-down control receives its buddy
 * edit as an argument, so the edit must be made first. The font and base unit helpers supply the
 * measurements for the layout. The free up-down functions reach the private widget class through a
 * dynamic cast, and ignore null and other widgets.
 */
#include "DialogControls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>

#include "CListCtrl.h"
#include "Cp1252.h"
#include "PainterBackEnd.h"
#include "ResourceImages.h"

namespace torvi::ui {
namespace {

// Arrows that step the integer of their buddy edit within a range, also by the arrow keys; with
// UDS_POSITIONONLY they step a position of their own and notify the dialog instead.
class UpDownWidget : public QWidget {
 public:
  UpDownWidget(QWidget* parent, QLineEdit* buddy, bool positionOnly, std::function<void()> moved)
      : QWidget(parent), buddy_(buddy), positionOnly_(positionOnly), moved_(std::move(moved)) {
    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    // The arrows take no focus, so a click on one leaves the caret in the buddy edit.
    up_->setFocusPolicy(Qt::NoFocus);
    down_->setFocusPolicy(Qt::NoFocus);
    QObject::connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    QObject::connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
    // Routes the edit's key presses through eventFilter, which is how the arrow keys step the
    // number.
    if (buddy_ != nullptr) buddy_->installEventFilter(this);
  }
  void SetRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
  }
  // Clamps to the current range, so the range has to be set first: with the initial 0 to 100,
  // position 150 becomes 100. Neither the buddy's text nor the dialog hears of the change.
  void SetPosition(int position) { position_ = std::clamp(position, std::min(lower_, upper_), std::max(lower_, upper_)); }
  int lower_ = 0;
  int upper_ = 100;
  int position_ = 0;

  void Step(int direction) {
    // A reversed range (lower above upper) steps the other way, as the arrows show it.
    const int lo = std::min(lower_, upper_), hi = std::max(lower_, upper_);
    // With a range from 10 down to 0 and a value of 4, the up arrow adds 1 * -1 and gives 3.
    const int sign = lower_ <= upper_ ? 1 : -1;
    if (positionOnly_) {
      const int value = std::clamp(position_ + direction * sign, lo, hi);
      // At the end of the range the clamped value equals the old one, and no notice is sent.
      if (value == position_) return;
      position_ = value;
      if (moved_) moved_();
      return;
    }
    if (buddy_ == nullptr) return;
    // The step starts from the text, not from position_, so a typed number counts. Text that does
    // not start with a number counts as 0.
    int value = std::atoi(buddy_->text().toLatin1().constData()) + direction * sign;
    // A typed 250 in a range of 0 to 100 becomes 100 on the next step in either direction.
    value = std::clamp(value, lo, hi);
    position_ = value;
    // Changing the text makes the edit emit textChanged, and that is how the dialog learns of a
    // step in this mode.
    buddy_->setText(QString::number(value));
  }
  QToolButton* Arrow(int direction) const { return direction > 0 ? up_ : down_; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    // The lower arrow takes the odd pixel: a height of 21 is split into 10 and 11.
    const int h = height() / 2;
    up_->setGeometry(0, 0, width(), h);
    down_->setGeometry(0, h, width(), height() - h);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == buddy_ && e->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(e);
      if (key->key() == Qt::Key_Up) {
        Step(1);
        // Returning true consumes the key, so the edit does not handle it as well.
        return true;
      }
      if (key->key() == Qt::Key_Down) {
        Step(-1);
        return true;
      }
    }
    return QWidget::eventFilter(watched, e);
  }

 private:
  QLineEdit* buddy_;
  bool positionOnly_;
  std::function<void()> moved_;
  QToolButton* up_;
  QToolButton* down_;
};

// Right alignment wins when a style matches both tests.
Qt::Alignment StaticAlignment(UINT style) {
  if (style & SS_RIGHT) return Qt::AlignRight | Qt::AlignTop;
  if (style & SS_CENTER) return Qt::AlignHCenter | Qt::AlignTop;
  return Qt::AlignLeft | Qt::AlignTop;
}

QButtonGroup* RadioGroupFor(QWidget* parent, const DialogControlTemplate& control) {
  // A group starts at a radio button marked WS_GROUP or one that follows any other control.
  auto* last = parent->property("torviLastRadioGroup").value<QButtonGroup*>();
  const bool previousWasRadio = parent->property("torviPreviousWasRadio").toBool();
  if (last == nullptr || !previousWasRadio || (control.style & WS_GROUP) != 0) {
    // The parent owns the group. Its pointer is kept as a property of that parent, so each dialog
    // has its own grouping.
    last = new QButtonGroup(parent);
    last->setExclusive(true);
    parent->setProperty("torviLastRadioGroup", QVariant::fromValue(last));
  }
  return last;
}

}  // namespace

QString FromCp1252(const std::string& text) { return QString::fromStdString(Cp1252ToUtf8(text)); }

std::string ToCp1252(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

// Removes the mnemonic marks: "&Name" gives "Name", and a doubled mark gives one, so "R&&D" gives
// "R&D". A single mark at the end is dropped. The scan can go byte by byte because CP1252 has one
// byte per character; conversion comes last.
QString StaticLabelText(const std::string& text) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        shown += '&';
        ++i;
      }
      continue;
    }
    shown += text[i];
  }
  return FromCp1252(shown);
}

QFont DialogFont(const std::string& face, int pointSize) {
  QFont font(QString::fromLatin1(FamilyForFace(face)));
  // Points at the screen's fixed 96 dpi, rounded as the system sizes dialog fonts.
  font.setPixelSize((pointSize * 96 + 36) / 72);
  font.setStyleStrategy(QFont::NoSubpixelAntialias);
  return font;
}

QSize DialogBaseUnits(const QFont& font) {
  QFontMetrics fm(font);
  const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // The average letter width, rounded to the nearest pixel.
  return QSize((width / 26 + 1) / 2, fm.height());
}

void SetUpDownRange(QWidget* upDown, int lower, int upper) {
  if (auto* u = dynamic_cast<UpDownWidget*>(upDown)) u->SetRange(lower, upper);
}

// On false, lower and upper are left unchanged.
bool GetUpDownRange(QWidget* upDown, int& lower, int& upper) {
  auto* u = dynamic_cast<UpDownWidget*>(upDown);
  if (u == nullptr) return false;
  lower = u->lower_;
  upper = u->upper_;
  return true;
}

void SetUpDownPos(QWidget* upDown, int position) {
  if (auto* u = dynamic_cast<UpDownWidget*>(upDown)) u->SetPosition(position);
}

// Answers the position last set or stepped to; typing in the buddy does not change it. Any other
// widget gives 0.
int GetUpDownPos(QWidget* upDown) {
  auto* u = dynamic_cast<UpDownWidget*>(upDown);
  return u != nullptr ? u->position_ : 0;
}

QAbstractButton* UpDownArrow(QWidget* upDown, int direction) {
  auto* u = dynamic_cast<UpDownWidget*>(upDown);
  return u != nullptr ? u->Arrow(direction) : nullptr;
}

bool IsUpDown(QWidget* widget) { return dynamic_cast<UpDownWidget*>(widget) != nullptr; }

// Creates one control as a child of parent, which owns it. The buddy is used for up-down controls
// only, and rect is kept except for pictures that take their image's size. Each connected lambda
// holds its own copy of notice and the id, so the caller's callback object need not outlive the
// call.
QWidget* MakeDialogControl(const DialogControlTemplate& control, QWidget* parent, const QRect& rect,
                           QWidget* buddy, const ControlNotice& notice) {
  const int id = control.id;
  QRect geometry = rect;
  QWidget* made = nullptr;
  bool isRadio = false;
  switch (control.kind) {
    case DialogControlKind::Static: {
      auto* label = new QLabel(StaticLabelText(control.text), parent);
      label->setAlignment(StaticAlignment(control.style));
      // A text control laid out over several lines wraps its text at word boundaries, as the
      // system's do.
      if (geometry.height() >= 2 * label->fontMetrics().height()) label->setWordWrap(true);
      made = label;
      break;
    }
    case DialogControlKind::Edit: {
      if ((control.style & ES_MULTILINE) != 0) {
        auto* edit = new QPlainTextEdit(FromCp1252(control.text), parent);
        edit->setReadOnly((control.style & ES_READONLY) != 0);
        // textChanged also fires when code sets the text, so EN_CHANGE is not limited to typing.
        QObject::connect(edit, &QPlainTextEdit::textChanged, parent, [notice, id] { notice(id, EN_CHANGE); });
        made = edit;
        break;
      }
      auto* edit = new QLineEdit(FromCp1252(control.text), parent);
      edit->setReadOnly((control.style & ES_READONLY) != 0);
      if (control.style & ES_CENTER) edit->setAlignment(Qt::AlignHCenter);
      if (control.style & ES_RIGHT) edit->setAlignment(Qt::AlignRight);
      if (control.style & ES_UPPERCASE) {
        // textEdited fires for user input but not for setText, so the handler does not call itself
        // again.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
          const QString upper = text.toUpper();
          if (upper == text) return;
          const int cursor = edit->cursorPosition();
          edit->setText(upper);
          // setText moves the cursor to the end, which would disturb typing in the middle of the
          // text.
          edit->setCursorPosition(cursor);
        });
      }
      QObject::connect(edit, &QLineEdit::textChanged, parent, [notice, id] { notice(id, EN_CHANGE); });
      made = edit;
      break;
    }
    case DialogControlKind::CheckBox: {
      auto* box = new QCheckBox(FromCp1252(control.text), parent);
      QObject::connect(box, &QCheckBox::clicked, parent, [notice, id] { notice(id, BN_CLICKED); });
      made = box;
      break;
    }
    case DialogControlKind::RadioButton: {
      auto* radio = new QRadioButton(FromCp1252(control.text), parent);
      // The button's own exclusion works among all sibling radio buttons; it is turned off so that
      // the button group alone decides which ones exclude each other.
      radio->setAutoExclusive(false);
      RadioGroupFor(parent, control)->addButton(radio);
      QObject::connect(radio, &QRadioButton::clicked, parent, [notice, id] { notice(id, BN_CLICKED); });
      made = radio;
      isRadio = true;
      break;
    }
    case DialogControlKind::PushButton:
    case DialogControlKind::DefPushButton: {
      auto* button = new QPushButton(FromCp1252(control.text), parent);
      // An automatic default button would take over the Enter key when focused; with this off, the
      // default stays with the button marked in the template.
      button->setAutoDefault(false);
      button->setDefault(control.kind == DialogControlKind::DefPushButton);
      QObject::connect(button, &QPushButton::clicked, parent, [notice, id] { notice(id, BN_CLICKED); });
      made = button;
      break;
    }
    case DialogControlKind::GroupBox: {
      auto* box = new QGroupBox(FromCp1252(control.text), parent);
      if (control.style & SS_CENTER) box->setAlignment(Qt::AlignHCenter);
      made = box;
      break;
    }
    case DialogControlKind::ComboBox: {
      auto* combo = new QComboBox(parent);
      const bool editable = (control.style & CBS_DROPDOWN) != 0;
      combo->setEditable(editable);
      if (control.style & CBS_SORT) combo->setInsertPolicy(QComboBox::InsertAlphabetically);
      // activated reports a choice by the user, even of the item already selected, and stays
      // silent when code changes the index.
      QObject::connect(combo, &QComboBox::activated, parent, [notice, id] { notice(id, CBN_SELCHANGE); });
      // A list that is not editable has no line edit to connect.
      if (editable)
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, parent,
                         [notice, id] { notice(id, CBN_EDITCHANGE); });
      made = combo;
      break;
    }
    case DialogControlKind::ListBox: {
      auto* list = new QListWidget(parent);
      if (control.style & LBS_EXTENDEDSEL) list->setSelectionMode(QAbstractItemView::ExtendedSelection);
      // Also fires when code changes the selection, unless the list's signals are blocked.
      QObject::connect(list, &QListWidget::itemSelectionChanged, parent, [notice, id] { notice(id, LBN_SELCHANGE); });
      QObject::connect(list, &QListWidget::itemDoubleClicked, parent, [notice, id] { notice(id, LBN_DBLCLK); });
      made = list;
      break;
    }
    case DialogControlKind::UpDown: {
      // A buddy that is not a single-line edit becomes null here; without UDS_POSITIONONLY the
      // arrows then do nothing.
      made = new UpDownWidget(parent, qobject_cast<QLineEdit*>(buddy), (control.style & UDS_POSITIONONLY) != 0,
                              [notice, id] { notice(id, UDN_DELTAPOS); });
      break;
    }
    case DialogControlKind::ListView: {
      made = CListCtrl::MakeControl(parent, [notice, id] { notice(id, LVN_ITEMCHANGED); });
      break;
    }
    case DialogControlKind::Trackbar: {
      auto* slider = new QSlider(Qt::Horizontal, parent);
      slider->setRange(0, 100);
      if (control.style & TBS_AUTOTICKS) {
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setTickInterval(1);
      }
      // Every position the user passes through, by mouse or keys; the dialog mutes the ones its
      // own code sets.
      QObject::connect(slider, &QSlider::valueChanged, parent, [notice, id] { notice(id, TBN_SCROLL); });
      made = slider;
      break;
    }
    case DialogControlKind::Progress: {
      auto* bar = new QProgressBar(parent);
      bar->setRange(0, 100);
      bar->setValue(0);
      bar->setTextVisible(false);
      bar->setOrientation(Qt::Horizontal);
      // The blocky look of the plain bar is left to the style; the smooth one is a plain fill.
      bar->setProperty("torviSmooth", (control.style & PBS_SMOOTH) != 0);
      made = bar;
      break;
    }
    case DialogControlKind::Picture: {
      auto* picture = new QLabel(parent);
      const UINT type = control.style & SS_TYPEMASK;
      // The template's text holds the resource number in decimal, so "128" gives 128; text without
      // a number gives 0.
      const auto resource = static_cast<UINT>(std::strtoul(control.text.c_str(), nullptr, 10));
      if (type == SS_BITMAP) {
        // A bitmap static takes the bitmap's own size, as the system's does.
        const QImage image = BitmapResource(OwnResources(), resource);
        picture->setPixmap(QPixmap::fromImage(image));
        // When the bitmap cannot be loaded, the control keeps the rectangle from the template.
        if (!image.isNull()) geometry.setSize(image.size());
      } else if (type == SS_ICON) {
        picture->setPixmap(QPixmap::fromImage(IconResource(OwnResources(), resource, 32)));
        geometry.setSize(QSize(32, 32));
      } else {
        picture->setFrameShape(QFrame::Box);
      }
      made = picture;
      break;
    }
  }
  // Set after the switch, because RadioGroupFor needs the value left by the previous control. Two
  // radio buttons, a label and another radio button thus form two groups, even without WS_GROUP.
  parent->setProperty("torviPreviousWasRadio", isRadio);
  made->setGeometry(geometry);
  made->setProperty("torviControlId", id);
  // A child added to a parent that is already visible stays hidden until it is shown.
  made->show();
  return made;
}

}  // namespace torvi::ui
