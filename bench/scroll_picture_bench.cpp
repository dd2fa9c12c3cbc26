// Scrolling a picture dialog: a CScrollPictureDlg with a 400 x 920 8-bit picture in a 420 x 480
// window, scrolled by its scroll bar from 0 to 440 in steps of 4 (111 positions). Each step is
// the dialog's own handling: the dirty rectangle is re-composed from the background and blitted
// through the identity palette to the window at once. Reports scroll steps per second ("steps")
// for one full pass per iteration. Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "media/bag_archive.h"
#include "media/osb_dlg.h"
#include "platform/afx/controls.h"

namespace {

constexpr UINT kTemplate = 9991;
constexpr char kTemplateUi[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>ScrollPicture</class>
 <widget class="QDialog" name="ScrollPicture">
  <property name="geometry"><rect><x>0</x><y>0</y><width>420</width><height>480</height></rect></property>
  <widget class="QScrollBar" name="scroll"><property name="ctrlId" stdset="0"><number>1020</number></property><property name="orientation"><enum>Qt::Vertical</enum></property><property name="geometry"><rect><x>400</x><y>0</y><width>20</width><height>480</height></rect></property></widget>
 </widget>
</ui>
)";

// A BMP of the picture: 200 colours in bands and stripes.
std::vector<BYTE> Picture() {
    const int w = 400, h = 920, colours = 200;
    std::vector<BYTE> out;
    auto put = [&out](const auto& v) {
        const auto* p = reinterpret_cast<const BYTE*>(&v);
        out.insert(out.end(), p, p + sizeof v);
    };
    const DWORD offBits = DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + 4 * colours);
    put(BITMAPFILEHEADER{0x4D42, DWORD(offBits + w * h), 0, 0, offBits});
    put(BITMAPINFOHEADER{40, w, h, 1, 8, BI_RGB, 0, 0, 0, DWORD(colours), 0});
    for (int i = 0; i < colours; ++i)
        put(RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i / 2), 0});
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x)
            out.push_back(BYTE((y / 8 + x / 40) % colours));
    return out;
}

void BM_ScrollPictureFrom0To440(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "kestrix-scroll-bench";
    fs::create_directories(folder);
    std::ofstream(folder / (std::to_string(kTemplate) + ".ui")) << kTemplateUi;
    BagPacker packer;
    packer.Add("tall.bmp", Picture());
    packer.Write((folder / "bench.bag").c_str());
    win::SetDialogTemplateFolder(folder.string());

    CScrollPictureDlg dlg(kTemplate);
    dlg.SetImageSource((folder.string() + "/").c_str(), "bench.bag", "tall.bmp");
    if (!dlg.Create(kTemplate) || !dlg.LoadBackground()) {
        state.SkipWithError("the dialog did not come up");
        return;
    }
    auto* bar = dynamic_cast<CScrollBar*>(dlg.GetDlgItem(CScrollPictureDlg::kScrollBarId));
    const LPARAM barHandle = reinterpret_cast<LPARAM>(bar->GetSafeHwnd());
    int steps = 0;
    for (auto _ : state)
        for (int y = 0; y <= 440; y += 4, ++steps)
            dlg.SendMessage(WM_VSCROLL, MAKELONG(SB_THUMBTRACK, y), barHandle);
    state.counters["steps"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
    dlg.DestroyWindow();
    win::SetDialogTemplateFolder("");
    fs::remove_all(folder);
}
BENCHMARK(BM_ScrollPictureFrom0To440)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
