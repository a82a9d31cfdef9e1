// SPDX-License-Identifier: GPL-3.0-or-later
// The screen fonts. The game's windows name two Gothic faces by their Windows
// names; on this platform those are the IPA Gothic faces (fonts-ipafont-gothic),
// set up by one call at start.
#pragma once

#include <QFont>
#include <QSize>
#include <QStringList>

class QLabel;
class QWidget;

namespace perna::view {

inline constexpr char kPGothic[] = "ＭＳ Ｐゴシック";
inline constexpr char kGothic[] = "ＭＳ ゴシック";

// Maps the two face names onto IPAPGothic and IPAGothic, and makes the first
// the application's default. Call after the QApplication exists, before any
// window is built.
void InstallFontSubstitutions();

// One of the two faces at a point size, for widgets.
QFont LayoutFont(const char* face, double points, bool bold = false);

// The same font sized in pixels (points at 96 dpi), for text drawn into the
// pixel surfaces, which are scaled as a whole on a high-density screen.
QFont SurfaceFont(const char* face, double points, bool bold = false);

// `font` narrowed until every text of `widest` fits `box` in width: first a
// condensed face (stretch down to 75 %), then smaller sizes of the same
// family. The window's boxes are fixed, so where a value is too wide for its
// box the text gives way, never the box.
QFont FitFont(QFont font, const QStringList& widest, QSize box);

// The same for a widget the window scale lays out: narrowed until `widest`
// fits at every scale, the font n times as large in a box n times as wide
// (glyphs do not grow exactly n times). Given how one line stands in the
// box (`align`: top, centre or bottom), its ink must stay inside the box's
// height too: a descender can reach below the line.
QFont FitFontAtEveryScale(QFont font, const QStringList& widest, QSize box,
                          Qt::Alignment align = {});

// A value label's face narrowed until each of `widest` shows whole in `box`:
// at 1x in Japanese, as it always was; at every scale when translated.
void FitToWidest(QLabel* label, const QStringList& widest, QSize box);

// A translated text in a box of the Japanese layout: the widget's own font
// narrowed until its text fits the room it is drawn in (a label's contents,
// a button's or a check box's text beside its mark), at every scale. Only
// while texts are translated: Japanese keeps its faces as they are.
void FitTranslatedText(QWidget* w);

// A widget whose text is the catalogue's `textId` (and tool tip `tipId`),
// set and fitted again by TranslateAgain when the language changes. Call
// once it has the font it is built with.
void KeepTextId(QWidget* w, const char* textId, const char* tipId = nullptr);
// Every such widget under `root` in the current language, with its built
// font fitted afresh. The window must be at 1x (ScaleContents) meanwhile.
void TranslateAgain(QWidget* root);

}  // namespace perna::view
