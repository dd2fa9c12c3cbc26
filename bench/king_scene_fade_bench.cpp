// One step of the King's scene's fade: the blend of the morph's two palettes at the new weight
// (entries 10..245), the animation of entries 10..234 on the dialog's palette, and the whole
// 640 x 480 dialog blitted again through it, with the frame changes a fade brings (six in 90
// steps, each a full-screen frame loaded from its archive). The scene is the real dialog over
// a small "king.bag" of full-screen frames. Reports fade steps per second ("steps") over whole
// welcome fades (the 700 ms entrance before each fade is not timed). Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "commentary/king_scene_dlg.h"
#include "core/chess_app.h"
#include "media/bag_archive.h"
#include "media/bmp_writer.h"
#include "media/dib.h"
#include "media/media_host.h"
#include "platform/afx/dialog.h"

namespace {

constexpr UINT kTemplate = 9992;
constexpr char kTemplateUi[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Scene</class>
 <widget class="QDialog" name="Scene">
  <property name="geometry"><rect><x>0</x><y>0</y><width>640</width><height>480</height></rect></property>
 </widget>
</ui>
)";

// A 640 x 480 picture: `pixel(x, y)` over the colour table `color(i)`.
std::vector<BYTE> Picture(int width, int height, int (*pixel)(int, int), RGBQUAD (*color)(int)) {
    CDIB dib;
    dib.Create(width, height);
    for (int i = 0; i < 256; ++i)
        dib.GetColorTable()[i] = color(i);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *dib.GetPixelAddress(x, y) = BYTE(pixel(x, y));
    return EncodeBitmap(dib);
}
RGBQUAD Black(int) {
    return RGBQUAD{0, 0, 0, 0};
}
RGBQUAD Ramp(int i) {
    return RGBQUAD{BYTE(i * 17), BYTE(255 - i * 9), BYTE(i * 5), 0};
}
int Zero(int, int) {
    return 0;
}
// Two pictures of bands packed as the fades' frames are: 10 + 15 x first + second.
int Packed(int x, int y) {
    return 10 + 15 * ((x / 43) % 15) + (y / 32) % 15;
}

void BM_KingSceneFadeStep(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "kestrix-scene-fade-bench";
    fs::create_directories(folder);
    std::ofstream(folder / (std::to_string(kTemplate) + ".ui")) << kTemplateUi;
    BagPacker packer;
    packer.Add("iblack.bmp", Picture(640, 480, Zero, Black));
    packer.Add("bord2.bmp", Picture(640, 480, Packed, Ramp));
    packer.Add("king9.bmp", Picture(4, 4, Zero, Ramp));
    for (int f = 2; f <= 9; ++f)
        packer.Add("e" + std::to_string(f) + ".bmp", Picture(640, 480, Packed, Ramp));
    packer.Write((folder / "king.bag").c_str());
    win::SetDialogTemplateFolder(folder.string());
    media::SetDataFolder(folder.string() + "/");

    CKingSceneDlg scene;
    scene.SetSceneKind(0);
    if (!scene.Create(kTemplate) || !scene.GetBackBuffer()) {
        state.SkipWithError("the scene did not come up");
        return;
    }
    long steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.RunOp(12, -1);  // the entrance: frames 1 and 2, the palettes, a new fade
        state.ResumeTiming();
        while (scene.IsFading()) {
            scene.FadeStep();
            ++steps;
        }
    }
    state.counters["steps"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
    state.counters["ms_per_step"] = benchmark::Counter(
        double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    scene.DestroyWindow();
    win::SetDialogTemplateFolder("");
    fs::remove_all(folder);
}
BENCHMARK(BM_KingSceneFadeStep)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qapp(argc, argv);
    CChessApp app;
    app.m_paletteDisplay = 1;
    media::SetPaletteDisplay(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
