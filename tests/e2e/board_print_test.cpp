// The board view's print job in the real program: the print dialog shows, the job goes to a PDF
// file, and the page holds "Line number: 0" to "Line number: 19" in a fixed-pitch font,
// centred, starting five line heights down.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/dialog_automation.h"
#include "support/play.h"
#include "support/staged_program.h"

namespace {

using e2e::WaitUntil;

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// The runs of rows of `image` that hold dark pixels: (first row, last row) each.
std::vector<std::pair<int, int>> TextRows(const QImage& image, int* left) {
    std::vector<std::pair<int, int>> rows;
    *left = image.width();
    int start = -1;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                ink = true;
                *left = std::min(*left, x);
            }
        if (ink && start < 0)
            start = y;
        if (!ink && start >= 0) {
            rows.emplace_back(start, y - 1);
            start = -1;
        }
    }
    return rows;
}

TEST(BoardPrint, TheJobShowsItsDialogAndPrintsTwentyNumberedLinesToAPdf) {
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    ASSERT_TRUE(WaitUntil([&] { return program.Command("board").size() >= 64; }));
    const std::string pdf = program.Root() + "/board.pdf";
    ASSERT_EQ(program.Command("printto " + pdf), "ok");
    ASSERT_EQ(program.Command("print CChessBdView"), "ok");
    ASSERT_TRUE(WaitUntil([&] {
        return program.Command("dialog").rfind("error no dialog", 0) != 0;
    })) << program.Command("dialog");
    const std::string shot = e2e::StagedProgram::OutputFolder() + "/print_dialog.png";
    ASSERT_EQ(program.Command("grabdialog " + shot), "ok");
    EXPECT_FALSE(QImage(QString::fromStdString(shot)).isNull());
    ASSERT_EQ(program.Command("dialogok"), "ok");
    ASSERT_TRUE(WaitUntil([&] {
        return std::filesystem::exists(pdf) && std::filesystem::file_size(pdf) > 0 &&
               Output("pdfinfo " + pdf + " 2>/dev/null").find("Pages:") != std::string::npos;
    })) << "no PDF";

    const std::string text = Output("pdftotext -layout " + pdf + " -");
    size_t at = 0;
    for (int i = 0; i < 20; ++i) {
        const std::string line = "Line number: " + std::to_string(i) + "\n";
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " in " << text;
        at = found + line.size();
    }
    EXPECT_EQ(text.find("Line number: 20"), std::string::npos);

    // The page as pixels at 72 per inch, where a 10-point fixed-pitch character is 6 wide.
    const std::string stem = e2e::StagedProgram::OutputFolder() + "/print_page";
    Output("pdftoppm -r 72 -png -singlefile " + pdf + " " + stem);
    QImage page(QString::fromStdString(stem + ".png"));
    ASSERT_FALSE(page.isNull());
    int left = 0;
    const auto rows = TextRows(page, &left);
    ASSERT_EQ(rows.size(), 20u);
    const double lineHeight = double(rows[19].first - rows[0].first) / 19;
    EXPECT_NEAR(lineHeight, 11.3, 1.5);
    // The first row's cell starts five line heights down; its ink lies within that line.
    EXPECT_GE(rows[0].first, int(5 * lineHeight) - 1);
    EXPECT_LE(rows[0].first, int(6 * lineHeight));
    const double ruler = 81 * 6.0;
    EXPECT_NEAR(left, (page.width() - ruler) / 2, 2.0);
    e2e::CloseProgram(program, pid);
}

}  // namespace
