// Datasheet digitiser: a PDF page rendered by mutool at 200 dpi and shown in
// the window, and the same page opened again from the rendered pages.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSpinBox>
#include <QTemporaryDir>

#include "editors/importfrm.h"
#include "editors/pdfpages.h"
#include "platform/gui/prompts.h"

namespace {

// A datasheet-like page: a dense grid, curves and text.
QString MakeSheet(const QTemporaryDir& dir) {
  const QString path = dir.filePath("sheet.pdf");
  QPdfWriter w(path);
  w.setResolution(72);
  w.setPageSize(QPageSize(QPageSize::A4));
  QPainter p(&w);
  for (int page = 0; page < 4; ++page) {
    if (page) w.newPage();
    for (int d = 0; d < 4; ++d) {
      const int x0 = 60 + (d % 2) * 260, y0 = 80 + (d / 2) * 330;
      p.setPen(QPen(Qt::gray, 0.5));
      for (int k = 0; k <= 40; ++k) {
        p.drawLine(x0, y0 + 6 * k, x0 + 220, y0 + 6 * k);
        p.drawLine(x0 + 5 * k + 10, y0, x0 + 5 * k + 10, y0 + 240);
      }
      p.setPen(QPen(Qt::black, 1.5));
      for (int c = 0; c < 3; ++c) {
        QPainterPath path(QPointF(x0, y0 + 240));
        for (int i = 1; i <= 50; ++i) path.lineTo(x0 + 4.4 * i, y0 + 240 - (c + 1) * 0.02 * i * i);
        p.drawPath(path);
      }
      p.drawText(x0, y0 - 10, QStringLiteral("Fig. %1  Typical output characteristic Ic = f(Uce)").arg(d + 1));
    }
  }
  return path;
}

struct App {
  App() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_digitiser";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QApplication>(argc, argv);
  }
  std::unique_ptr<QApplication> app;
};

}  // namespace

// Counting, rendering page 1 at 200 dpi, loading it and painting the window.
static void BM_OpenPdfAndShowPage(benchmark::State& state) {
  QTemporaryDir dir;
  const QString pdf = MakeSheet(dir);
  Timportform form;
  form.show();
  for (auto _ : state) {
    if (!form.OpenPdf(pdf)) state.SkipWithError("mutool failed");
    benchmark::DoNotOptimize(form.grab());
  }
}
BENCHMARK(BM_OpenPdfAndShowPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Another page of the open PDF, rendered now.
static void BM_RenderOtherPage(benchmark::State& state) {
  QTemporaryDir dir;
  const QString pdf = MakeSheet(dir);
  int page = 1;
  for (auto _ : state) {
    PdfPages pages;
    pages.Open(pdf);
    benchmark::DoNotOptimize(pages.Page(page % 4 + 1, 200));
    ++page;
  }
}
BENCHMARK(BM_RenderOtherPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// A page shown before: read from the private folder and painted.
static void BM_RenderedPageOpensAgain(benchmark::State& state) {
  QTemporaryDir dir;
  const QString pdf = MakeSheet(dir);
  Timportform form;
  form.show();
  form.OpenPdf(pdf);
  form.PDFPageEdit->setValue(2);
  int page = 0;
  for (auto _ : state) {
    form.PDFPageEdit->setValue(page++ % 2 + 1);
    benchmark::DoNotOptimize(form.grab());
  }
}
BENCHMARK(BM_RenderedPageOpensAgain)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  App app;
  ScriptedPrompts prompts;  // the source dialog of each show answers "&Letzte Datei"
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
