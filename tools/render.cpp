// SPDX-License-Identifier: GPL-3.0-or-later
// perna_render: turns one SVG into one or more PNG pictures at exact pixel
// sizes.
//
//   perna_render [--key] --svg FILE
//                (--out PATH [--element ID] [--frames N] [--clear EDGES])...
//
// Without --element the whole SVG is drawn at its own width x height. With
// --element the picture is the bounding box of that element (a frame rect in
// the SVG), so one SVG can hold several poses side by side.
//
// --key makes a sprite for colour keying: anti-aliased edges are cut at half
// coverage, so every pixel is either fully opaque in its own colour or
// exactly the key colour, and no blend toward the key can show as a fringe.
// Without --key the SVG must cover every pixel itself.
//
// --clear names edges that no opaque pixel of the keyed picture may touch,
// in each of its N frames stacked top to bottom (default 1): any of left,
// right, top, top2 (the top two rows), bottom, separated by commas. The game
// puts a frame on the scene by its corner, so a figure that reaches such an
// edge shows there as a straight cut, or spills into the next frame.

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/keying.h"

namespace {

struct Job {
  QString out;
  QString element;
  int frames = 1;
  QStringList clear;
};

bool gSvgWarning = false;

void OnMessage(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
  // An SVG feature Qt cannot draw would silently drop part of a picture.
  if (type != QtDebugMsg && type != QtInfoMsg && ctx.category &&
      QByteArray(ctx.category).startsWith("qt.svg")) {
    gSvgWarning = true;
  }
  std::fprintf(stderr, "%s\n", qPrintable(msg));
}

[[noreturn]] void Fail(const QString& what) {
  std::fprintf(stderr, "perna_render: %s\n", qPrintable(what));
  std::exit(1);
}

// Text must come out in the Japanese faces; a missing font would give boxes.
void CheckFonts(const QByteArray& svg, const QString& path) {
  static const QRegularExpression re(QStringLiteral("font-family\\s*[=:]\\s*\"?'?([^\";']+)"));
  auto it = re.globalMatch(QString::fromUtf8(svg));
  while (it.hasNext()) {
    const QString family = it.next().captured(1).trimmed();
    if (!QFontDatabase::hasFamily(family)) {
      Fail(path + ": font family not installed: " + family);
    }
  }
}

QImage Render(QSvgRenderer& svg, const QRectF& view, QSize size, bool key, const QString& name) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  svg.setViewBox(view);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  if (key) {
    QImage keyed = perna::tools::HardenAndKey(img);
    const int bad = perna::tools::CountNearKey(keyed);
    if (bad > 0) {
      Fail(name + QStringLiteral(": %1 opaque pixels are too close to the key colour").arg(bad));
    }
    return keyed;
  }
  const QImage plain = img.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < plain.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(plain.constScanLine(y));
    for (int x = 0; x < plain.width(); ++x) {
      if (qAlpha(line[x]) != 255) {
        Fail(name + QStringLiteral(": pixel (%1, %2) is not covered").arg(x).arg(y));
      }
    }
  }
  return plain.convertToFormat(QImage::Format_RGB32);
}

// Fails when an opaque pixel of `keyed` lies on an edge listed in `clear`.
void CheckClearEdges(const QImage& keyed, const Job& job) {
  if (job.frames < 1 || keyed.height() % job.frames != 0) {
    Fail(job.out + QStringLiteral(": %1 frames do not divide its height").arg(job.frames));
  }
  const int w = keyed.width();
  const int fh = keyed.height() / job.frames;
  for (const QString& edge : job.clear) {
    QRect band;
    if (edge == "left") {
      band = QRect(0, 0, 1, fh);
    } else if (edge == "right") {
      band = QRect(w - 1, 0, 1, fh);
    } else if (edge == "top" || edge == "top2") {
      band = QRect(0, 0, w, edge == "top" ? 1 : 2);
    } else if (edge == "bottom") {
      band = QRect(0, fh - 1, w, 1);
    } else {
      Fail("unknown edge " + edge);
    }
    for (int f = 0; f < job.frames; ++f) {
      for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = band.left(); x <= band.right(); ++x) {
          if ((keyed.pixel(x, f * fh + y) | 0xFF000000u) == perna::tools::kKey) continue;
          Fail(job.out + QStringLiteral(": frame %1: the figure touches its %2 edge at (%3, %4)")
                             .arg(f)
                             .arg(edge)
                             .arg(x)
                             .arg(y));
        }
      }
    }
  }
}

struct Options {
  bool key = false;
  QString svgPath;
  std::vector<Job> jobs;
};

Options ParseOptions(const QStringList& args) {
  Options o;
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--key") {
      o.key = true;
    } else if (a == "--svg" && hasValue) {
      o.svgPath = args[++i];
    } else if (a == "--out" && hasValue) {
      o.jobs.push_back(Job{args[++i], {}, 1, {}});
    } else if (a == "--element" && hasValue && !o.jobs.empty()) {
      o.jobs.back().element = args[++i];
    } else if (a == "--frames" && hasValue && !o.jobs.empty()) {
      o.jobs.back().frames = args[++i].toInt();
    } else if (a == "--clear" && hasValue && !o.jobs.empty()) {
      o.jobs.back().clear = args[++i].split(',');
    } else {
      Fail(
          "usage: perna_render [--key] --svg FILE"
          " (--out PATH [--element ID] [--frames N] [--clear EDGES])...");
    }
  }
  if (o.svgPath.isEmpty() || o.jobs.empty()) Fail("nothing to do");
  return o;
}

// One picture: the whole drawing or one element of it, checked and written.
void RenderJob(QSvgRenderer& svg, const Options& o, const Job& job) {
  const QString& svgPath = o.svgPath;
  QRectF view = svg.viewBoxF();
  if (!job.element.isEmpty()) {
    if (!svg.elementExists(job.element)) Fail(svgPath + ": no element " + job.element);
    view = svg.transformForElement(job.element).mapRect(svg.boundsOnElement(job.element));
  }
  const QSize size(static_cast<int>(std::lround(view.width())),
                   static_cast<int>(std::lround(view.height())));
  if (size.isEmpty()) Fail(svgPath + ": empty picture " + job.element);
  const QImage img = Render(svg, view, size, o.key, job.out);
  if (!job.clear.isEmpty()) {
    if (!o.key) Fail(job.out + ": --clear needs --key");
    CheckClearEdges(img, job);
  }
  if (gSvgWarning) Fail(svgPath + ": Qt could not draw everything in it");
  if (!img.save(job.out, "PNG")) Fail("cannot write " + job.out);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  qInstallMessageHandler(OnMessage);
  QGuiApplication app(argc, argv);
  const Options o = ParseOptions(app.arguments());

  QFile file(o.svgPath);
  if (!file.open(QIODevice::ReadOnly)) Fail("cannot read " + o.svgPath);
  const QByteArray data = file.readAll();
  CheckFonts(data, o.svgPath);

  QSvgRenderer svg;
  if (!svg.load(data) || !svg.isValid()) Fail("cannot parse " + o.svgPath);
  if (gSvgWarning) Fail(o.svgPath + ": Qt could not draw everything in it");
  for (const Job& job : o.jobs) RenderJob(svg, o, job);
  return 0;
}
