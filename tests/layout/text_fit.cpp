// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTableWidget>
#include <algorithm>

#include "view/caption_frame.h"
#include "view/fonts.h"
#include "view/scale.h"
#include "view/widgets.h"

namespace perna::test {
namespace {

// Labels a widget for a problem line: its class name, then its object name when it has one.
// className() gives the most derived class that has Q_OBJECT, so a subclass without the macro
// shows up under its base's name.
std::string Name(const QWidget* w) {
  std::string name = w->metaObject()->className();
  if (!w->objectName().isEmpty()) name += " " + w->objectName().toStdString();
  return name;
}

// The part of a button its text is drawn in, as its style lays it out.
QRect ButtonTextRoom(const QAbstractButton* b) {
  // The option is filled by hand because the style measures from it, not from the widget. A button
  // that is neither a check box nor a radio button is asked for its push button contents.
  QStyleOptionButton o;
  o.initFrom(b);
  o.text = b->text();
  o.icon = b->icon();
  o.iconSize = b->iconSize();
  QStyle::SubElement part = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QCheckBox*>(b)) part = QStyle::SE_CheckBoxContents;
  if (qobject_cast<const QRadioButton*>(b)) part = QStyle::SE_RadioButtonContents;
  return b->style()->subElementRect(part, &o, b);
}

}  // namespace

// True at the first character in one of the ranges, so one kana in an otherwise English text is
// enough. An empty text gives false.
bool HasJapanese(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // In Unicode, 0x3000 to 0x30ff also holds the ideographic space and the CJK punctuation, so a
    // text that kept only its 「」 or 、 counts too.
    if ((u >= 0x3000 && u <= 0x30ff) || (u >= 0x3400 && u <= 0x4dbf) ||
        (u >= 0x4e00 && u <= 0x9fff) || (u >= 0xff00 && u <= 0xffef) ||
        (u >= 0x31f0 && u <= 0x31ff))
      return true;
  }
  return false;
}

void TextCheck::Fits(const QWidget* w, const QString& text, QRect room, Qt::Alignment align,
                     const std::string& what) {
  // Figures and signs ("150", "/", "×2") read alike in every language: the
  // Japanese layout placed them, and they have tests of their own.
  if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); })) return;
  // Counted after the letter check, so a text of figures alone adds nothing here. A caller can
  // compare the count with zero to see that something was measured.
  ++textsSeen;
  const QFontMetrics fm(w->font());
  const QStringList lines = text.split(QLatin1Char('\n'));
  int widest = 0;
  // The widest line decides; the text is not wrapped here, only split at its own line breaks.
  for (const QString& line : lines) widest = std::max(widest, fm.horizontalAdvance(line));
  // The lines stand where the painter puts them in `room`; the ink of the
  // first and the last must stay inside it (a line's box is taller than
  // its ink, and may overhang a box whose text still shows whole).
  const int block = fm.height() + fm.lineSpacing() * (static_cast<int>(lines.size()) - 1);
  // Top is the default, and stays when `align` has neither of the flags below. With a room of rows
  // 0 to 19 and a block of 14, the bottom case starts at 19 + 1 - 14 = 6 and the centred one at
  // (20 - 14) / 2 = 3. The + 1 is there because QRect::bottom() is the last row inside the
  // rectangle.
  int top = room.top();
  if (align & Qt::AlignBottom) top = room.bottom() + 1 - block;
  if (align & Qt::AlignVCenter) top = room.top() + (room.height() - block) / 2;
  const int firstBaseline = top + fm.ascent();
  const int lastBaseline = firstBaseline + fm.lineSpacing() * (static_cast<int>(lines.size()) - 1);
  // tightBoundingRect() is measured from the baseline, with negative values above it: with an
  // ascent of 11 and a tight top of -9 the ink starts two rows below `top`.
  const int inkTop = firstBaseline + fm.tightBoundingRect(lines.front()).top();
  const int inkBottom = lastBaseline + fm.tightBoundingRect(lines.back()).bottom();
  // Both row bounds are inclusive, so ink on the room's last row still fits. Only the width is
  // compared across; the horizontal alignment plays no part.
  if (widest > room.width() || inkTop < room.top() || inkBottom > room.bottom()) {
    problems.push_back(where_ + ": " + what + " \"" + text.toStdString() + "\" takes " +
                       std::to_string(widest) + " x " + std::to_string(inkTop) + ".." +
                       std::to_string(inkBottom) + " in " + std::to_string(room.width()) + " x " +
                       std::to_string(room.top()) + ".." + std::to_string(room.bottom()));
  }
}

// Needs where_ to be set, as Window does first. It does not touch textsSeen, which counts measured
// texts only.
void TextCheck::NotJapanese(const QWidget* w, const QString& text, const std::string& what) {
  if (!HasJapanese(text)) return;
  // The language choice names each language in its own words.
  if (w && w->property("everyLanguage").toBool()) return;
  // A widget is let off by its own "everyLanguage" property; the property of a parent is not
  // looked at.
  const std::string said = where_ + ": " + what + " \"" + text.toStdString() + "\" is Japanese";
  problems.push_back(said);
}

// Sets where_, checks the title, then walks the window and its descendants once. Each visible
// widget has its tool tip checked and then takes the first branch whose cast succeeds, so a class
// derived from two of the tested types is handled by the earlier one. Problems and textsSeen add
// up over calls, so one TextCheck can go through several windows.
void TextCheck::Window(const QWidget* window, const std::string& where) {
  where_ = where + " x" + std::to_string(view::ScaleOf(window));
  NotJapanese(window, window->windowTitle(), "the title");
  // findChildren() searches the whole tree below the window but leaves out the window itself,
  // hence the separate append.
  QList<const QWidget*> all;
  all.append(window);
  for (const QWidget* w : window->findChildren<QWidget*>()) all.append(w);
  for (const QWidget* w : all) {
    // isVisible() is false while any ancestor is hidden, so a window that was not shown first has
    // only its title checked.
    if (!w->isVisible()) continue;
    const std::string name = Name(w);
    NotJapanese(w, w->toolTip(), name + "'s tool tip");
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
      // A label showing a picture has no text to measure. The `continue` comes after the tool tip
      // check, which therefore covers picture labels too.
      if (label->text().isEmpty() || !label->pixmap().isNull()) continue;
      // QLabel's own margin() is separate from the contents margins that contentsRect() already
      // takes off.
      const QRect room = label->contentsRect().marginsRemoved(
          QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
      NotJapanese(w, label->text(), name);
      if (label->wordWrap()) {
        // Broken into lines where the label breaks it.
        ++textsSeen;
        // Wrapping inside the room's width mostly makes a text taller; it comes out too wide when
        // a single word is longer than a line, so both sizes are compared.
        const QRect needed =
            QFontMetrics(label->font())
                .boundingRect(room, int(label->alignment()) | Qt::TextWordWrap, label->text());
        if (needed.width() > room.width() || needed.height() > room.height()) {
          problems.push_back(where_ + ": " + name + " \"" + label->text().toStdString() +
                             "\" wraps to " + std::to_string(needed.width()) + " x " +
                             std::to_string(needed.height()) + " in " +
                             std::to_string(room.width()) + " x " + std::to_string(room.height()));
        }
      } else {
        Fits(w, label->text(), room, label->alignment(), name);
      }
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
      if (button->text().isEmpty()) continue;
      NotJapanese(w, button->text(), name);
      // "&" marks the letter of a shortcut and is not drawn; "&&" is one.
      QString shown = button->text();
      // The pairs are parked as \x01 first, since removing every "&" at once would lose them.
      // "Save && &Quit" becomes "Save \x01 &Quit", then "Save \x01 Quit", and last "Save & Quit".
      shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
      shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
      const QRect room = ButtonTextRoom(button);
      Fits(w, shown, room, Qt::AlignVCenter, name);
    } else if (const auto* frame = qobject_cast<const view::CaptionFrame*>(w)) {
      if (frame->title().isEmpty()) continue;
      NotJapanese(w, frame->title(), name + "'s caption");
      // Drawn from two pixels into its rectangle, at the frame's font.
      const int n = view::ScaleOf(frame);
      // Only the left edge moves, so at x3 the room is six pixels narrower than the caption's
      // rectangle.
      const QRect room = frame->captionRect().adjusted(2 * n, 0, 0, 0);
      Fits(w, frame->title(), room, Qt::AlignTop, name + "'s caption");
    } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
      if (group->title().isEmpty()) continue;
      NotJapanese(w, group->title(), name + "'s caption");
      QStyleOptionGroupBox o;
      o.initFrom(group);
      o.text = group->title();
      o.subControls = QStyle::SC_GroupBoxLabel;
      // The style gives the label's rectangle from the title and font put in the option, so the
      // option must be complete before this call.
      const QRect room =
          group->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, group);
      Fits(w, group->title(), room, Qt::AlignVCenter, name + "'s caption");
    } else if (const auto* status = qobject_cast<const view::StatusFrame*>(w)) {
      if (status->caption().isEmpty()) continue;
      NotJapanese(w, status->caption(), name + "'s caption");
      // Drawn in 1x pixels, enlarged: its room is the frame's width less
      // ten pixels, the caption two pixels in.
      const int n = status->scale;
      // The frame's font is already at the window's scale; dividing by n brings it back to 1x, the
      // size at which the width below is measured.
      QFont design = status->font();
      design.setPointSizeF(design.pointSizeF() / n);
      const QFontMetrics fm(design);
      ++textsSeen;
      const int needed = fm.horizontalAdvance(status->caption()) + 4;
      // A frame 200 pixels wide at x2 has 200 / 2 - 10 = 90 to give: a caption of 86 needs 90 and
      // fits, one of 87 does not.
      if (needed > status->width() / n - 10) {
        problems.push_back(where_ + ": " + name + "'s caption \"" +
                           status->caption().toStdString() + "\" takes " + std::to_string(needed) +
                           " in " + std::to_string(status->width() / n - 10));
      }
    } else if (const auto* table = qobject_cast<const QTableWidget*>(w)) {
      const QFontMetrics fm(table->font());
      for (int c = 0; c < table->columnCount(); ++c) {
        // A column without a heading item gives null. Headings are checked for language only, not
        // for width.
        if (const QTableWidgetItem* head = table->horizontalHeaderItem(c)) {
          NotJapanese(w, head->text(), name + "'s heading");
        }
        for (int r = 0; r < table->rowCount(); ++r) {
          const QTableWidgetItem* item = table->item(r, c);
          // Cells that were never given an item are null and are passed over.
          if (!item) continue;
          NotJapanese(w, item->text(), name + " row " + std::to_string(r + 1));
          // Cells do not go through Fits, so cells of figures alone are counted and measured as
          // well.
          ++textsSeen;
          if (fm.horizontalAdvance(item->text()) > table->columnWidth(c)) {
            problems.push_back(where_ + ": " + name + " row " + std::to_string(r + 1) + " \"" +
                               item->text().toStdString() + "\" is wider than its column");
          }
        }
      }
    } else if (const auto* list = qobject_cast<const QListWidget*>(w)) {
      // List rows are checked for language only; they add nothing to textsSeen.
      for (int r = 0; r < list->count(); ++r) {
        NotJapanese(w, list->item(r)->text(), name + " row " + std::to_string(r + 1));
      }
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
      // The placeholder is the program's own text; what has been typed into the field is not
      // judged.
      NotJapanese(w, edit->placeholderText(), name + "'s placeholder");
    } else if (const auto* box = qobject_cast<const view::ImageBox*>(w)) {
      // Text written on a picture: at the box's scale, narrowed as drawn,
      // inside the run's rectangle and the picture.
      const int n = box->scale;
      for (const view::TextRun& run : box->textRuns()) {
        NotJapanese(w, run.text, name + "'s text");
        // Corner and size are scaled apart because QRect's right() and bottom() are inclusive. A
        // run at (10, 5) of 40 x 12 becomes (20, 10) of 80 x 24 at x2, ending at pixel 99;
        // doubling its old right edge of 49 would give 98.
        const QRect at(run.rect.topLeft() * n, run.rect.size() * n);
        QFont font = view::ScaledFont(run.font, n);
        // Narrowing comes after scaling, as the font has to be fitted to the scaled rectangle.
        if (run.narrowToFit) font = view::FitFont(font, {run.text}, at.size());
        const QFontMetrics fm(font);
        ++textsSeen;
        const int right = at.left() + fm.horizontalAdvance(run.text);
        const int bottom = at.top() + fm.height();
        // `right` and `bottom` are one past the text, so the inclusive edges get a + 1. The
        // picture is kept in 1x pixels and is scaled here: for the run above, a picture 48 wide
        // cuts the limit from 100 to 96.
        if (right > std::min(at.right() + 1, box->image.width() * n) ||
            bottom > std::min(at.bottom() + 1, box->image.height() * n)) {
          problems.push_back(where_ + ": " + name + "'s text \"" + run.text.toStdString() +
                             "\" runs out of its place on the picture");
        }
      }
    }
  }
}

}  // namespace perna::test
