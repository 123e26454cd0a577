// Scrolling capture of applications no one here wrote, the way a person captures them: each
// shows 400 numbered lines from their top, the pointer rests over the text, and the capture
// runs through the capture service. Read back with the text reader, the stitched image holds
// the first and the last line, and every line read stands once, in order, at one pitch: no
// band of the content is lost or doubled, so the image is as tall as the content.
// A GTK 3 text view (zenity), a Qt text editor (Qt's application example) and xterm's
// scroll-back, which never joins the accessibility bus; a Tk text view, whose window names no
// process, centred on the screen under the pointer with its insertion cursor blinking, also
// under the Tiny Preview of a capture before, which stands under the pointer and has the focus;
// MuPDF, with the desktop's assistive technologies off, which the capture leaves off, and
// MuPDF's X11 viewer over pages, which turns them under the wheel and is refused; Firefox and
// LibreOffice Writer. The progress panel runs beside each capture as it does for the person,
// and afterwards the view shows its first lines again.

#include "AccessibilityBus.h"
#include "ActiveCapture.h"
#include "CaptureService.h"
#include "ScrollingCaptureRun.h"
#include "Input.h"
#include "PreviewWindowController.h"
#include "ScreenGrabber.h"
#include "Screens.h"
#include "ScrollingCaptureProgressPanel.h"
#include "TestSupport.h"
#include "TiledTextRecognition.h"
#include "WindowList.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace zentrope {
namespace {

using zentrope::testing::offMainThread;
using zentrope::testing::waitUntil;

constexpr int lineCount = 400;

QString numberedLine(int n) { return QStringLiteral("Line %1 of the long text").arg(n, 3, 10, QLatin1Char('0')); }

// Where the Tiny Preview stands over the view: a corner of it, or the middle, under the pointer.
enum class PreviewPlace { none, corner, underThePointer };

struct Application {
    const char* name;
    const char* program;
    // The arguments, given the text file.
    std::function<QStringList(const QString& text)> arguments;
    // Wheel clicks up once the window shows, for views that open at their end.
    int clicksToTop = 0;
    // The desktop's assistive technologies switch during the capture, which must leave it as it is.
    bool assistiveTechnologies = true;
    // What the person does once the window shows (xdotool commands, "%w" standing for the window).
    std::vector<QStringList> arrangement = {};
    // Captures one after the other.
    int captures = 1;
    // The Tiny Preview of an earlier capture stands over the view, as it does after a capture,
    // active: none of its pixels may reach the image, and no wheel event may land on it.
    PreviewPlace preview = PreviewPlace::none;
    // Where the pointer rests for the captures after the first, as a share of the window's width
    // and height (the first has it at the window's centre).
    std::optional<QPointF> laterPointer = std::nullopt;
    // A refusal with its message is an honest outcome here; a part delivered as the whole is not.
    bool mayRefuse = false;
    // Lines on each page, where the content comes in pages with a gap between them.
    int linesPerPage = lineCount;
};

// Tk's text view, as a Python program shows it.
QStringList tkTextView(const QString& text) {
    const QString program = QStringLiteral(
        "import sys, tkinter\n"
        "root = tkinter.Tk()\n"
        "root.geometry('700x500')\n"
        "view = tkinter.Text(root, font=('DejaVu Sans Mono', 12))\n"
        "view.pack(fill='both', expand=True)\n"
        "view.insert('1.0', open(sys.argv[1]).read())\n"
        "view.mark_set('insert', '1.0')\n"
        "root.mainloop()\n");
    return {QStringLiteral("-c"), program, text};
}

// The lines typeset into a PDF beside the text, in pages of `linesPerPage` lines `pageHeight`
// points tall, shown by MuPDF.
QString typesetPdf(const QString& text, int linesPerPage, double pageHeight) {
    QFile file(text);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString pdf = text + QStringLiteral(".pdf");
    constexpr double pitch = 18;
    QPdfWriter writer(pdf);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(400, pageHeight), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(11);
    painter.setFont(font);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0 && i % linesPerPage == 0) writer.newPage();
        painter.drawText(QPointF(24, 30 + pitch * (i % linesPerPage)), lines[i]);
    }
    painter.end();
    return pdf;
}

// All lines on one long page, at 96 dpi.
QStringList muPdfDocument(const QString& text) { return {typesetPdf(text, lineCount, 40 + 18 * lineCount)}; }

// Lines on each page of a PDF of pages as documents have them, each ending in a blank band.
constexpr int linesPerPdfPage = 20;

QStringList muPdfPages(const QString& text) { return {typesetPdf(text, linesPerPdfPage, 566)}; }

// Firefox with a profile of its own that skips its first-run pages, showing the lines as a local page.
QStringList firefoxPage(const QString& text) {
    QFile file(text);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString page = text + QStringLiteral(".html");
    QFile html(page);
    if (!html.open(QIODevice::WriteOnly)) return {};
    html.write("<!DOCTYPE html><html><body><pre style=\"font: 15px 'DejaVu Sans Mono'\">" + file.readAll() +
               "</pre></body></html>");
    html.close();
    const QString profile = text + QStringLiteral(".profile");
    QDir().mkpath(profile);
    QFile preferences(profile + QStringLiteral("/user.js"));
    if (!preferences.open(QIODevice::WriteOnly)) return {};
    preferences.write("user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
                      "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
                      "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
                      "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);\n"
                      "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
                      "user_pref(\"browser.tabs.firefox-view\", false);\n");
    preferences.close();
    return {QStringLiteral("--new-instance"), QStringLiteral("--profile"), profile, QStringLiteral("--width"),
            QStringLiteral("900"), QStringLiteral("--height"), QStringLiteral("700"), QUrl::fromLocalFile(page).toString()};
}

// Writer shows the lines on one page as long as they are, so that no page break stands between
// them, with a profile of its own that shows no tip on its first start.
QStringList writerPage(const QString& text) {
    QFile file(text);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray body;
    int lines = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        body += "<text:p text:style-name=\"Standard\">" + line + "</text:p>\n";
        ++lines;
    }
    const QString document = text + QStringLiteral(".fodt");
    QFile fodt(document);
    if (!fodt.open(QIODevice::WriteOnly)) return {};
    // Lines 18 pixels apart at 96 dots an inch: a pitch between pixels would draw each line
    // anew at every place it scrolls to. A page of their height with a little room.
    const QByteArray height = QByteArray::number(lines * 13.5 + 18) + "pt";
    fodt.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\" "
               "office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
               "<office:styles><style:style style:name=\"Standard\" style:family=\"paragraph\">"
               "<style:paragraph-properties fo:line-height=\"13.5pt\" fo:margin-top=\"0cm\" fo:margin-bottom=\"0cm\"/>"
               "<style:text-properties fo:font-family=\"'DejaVu Sans Mono'\" fo:font-size=\"12pt\"/></style:style></office:styles>\n"
               "<office:automatic-styles><style:page-layout style:name=\"long\"><style:page-layout-properties "
               "fo:page-width=\"15cm\" fo:page-height=\"" + height + "\" fo:margin-top=\"6pt\" fo:margin-bottom=\"6pt\" "
               "fo:margin-left=\"1cm\" fo:margin-right=\"1cm\"/></style:page-layout></office:automatic-styles>\n"
               "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"long\"/>"
               "</office:master-styles>\n"
               "<office:body><office:text>\n" + body + "</office:text></office:body></office:document>\n");
    fodt.close();
    const QString profile = text + QStringLiteral(".office");
    QDir().mkpath(profile + QStringLiteral("/user"));
    QFile settings(profile + QStringLiteral("/user/registrymodifications.xcu"));
    if (!settings.open(QIODevice::WriteOnly)) return {};
    settings.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                   "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                   "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"ShowTipOfTheDay\" "
                   "oor:op=\"fuse\"><value>false</value></prop></item>\n"
                   "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"FirstRun\" "
                   "oor:op=\"fuse\"><value>false</value></prop></item>\n"
                   "</oor:items>\n");
    settings.close();
    return {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(), QStringLiteral("--norestore"),
            QStringLiteral("--nologo"), document};
}

// The Tk window in the middle of the screen, where the progress panel once stood.
const std::vector<QStringList> screenCentre = {
    {QStringLiteral("windowmove"), QStringLiteral("%w"), QStringLiteral("610"), QStringLiteral("290")},
    {QStringLiteral("sleep"), QStringLiteral("1")},
};

// The window's rows below its title and tool bars, in desktop pixels.
QImage viewRows(const QRect& window) {
    const QRect rows(window.x(), window.y() + window.height() / 4, window.width(), window.height() * 2 / 3);
    const auto grabbed = offMainThread([rows] { return platform::ScreenGrabber::shared()->grab({rows}); });
    return grabbed && !grabbed->empty() ? grabbed->front().convertToFormat(QImage::Format_RGB32) : QImage();
}

// The share of pixels that differ: a caret's blink changes a few, a view scrolled by a line most rows.
double changedShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return 1;
    qsizetype changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) changed += p[x] != q[x];
    }
    return double(changed) / (double(a.width()) * a.height());
}

// MuPDF opens a long page fitted whole into a narrow window: the person widens the window and
// fits the page to its width.
const std::vector<QStringList> muPdfReadingWidth = {
    {QStringLiteral("windowsize"), QStringLiteral("%w"), QStringLiteral("520"), QStringLiteral("600")},
    {QStringLiteral("windowmove"), QStringLiteral("%w"), QStringLiteral("300"), QStringLiteral("200")},
    {QStringLiteral("sleep"), QStringLiteral("1")},
    {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QStringLiteral("%w")},
    {QStringLiteral("key"), QStringLiteral("--window"), QStringLiteral("%w"), QStringLiteral("W")},
};

class DesktopApplication : public ::testing::TestWithParam<Application> {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QString::fromLatin1(GetParam().program)).isEmpty())
            GTEST_SKIP() << GetParam().program << " is not installed (scripts/setup installs it)";
        if (!bus_.start(GetParam().assistiveTechnologies))
            GTEST_SKIP() << "The accessibility bus could not be started in this session.";
    }
    void TearDown() override {
        if (HasFailure()) {
            folder_.setAutoRemove(false);
            ADD_FAILURE() << "files kept in " << folder_.path().toStdString();
        }
        // The application's whole process group goes: LibreOffice's starter leaves its window to a
        // child that outlives it, and a window left on the screen lies in every later capture.
        if (const pid_t group = pid_t(process_.processId()); group > 0) {
            ::kill(-group, SIGKILL);
            process_.waitForFinished();
            zentrope::testing::waitUntil([group] { return zentrope::testing::livingProcessesInGroup(group) == 0; },
                                         std::chrono::seconds(5));
        }
    }

    // The application's window, once it shows, in desktop pixels.
    std::optional<platform::WindowInfo> start(const QString& textPath) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        process_.setProcessEnvironment(environment);
        process_.setChildProcessModifier([] { ::setpgid(0, 0); });
        process_.start(QString::fromLatin1(GetParam().program), GetParam().arguments(textPath));
        if (!process_.waitForStarted()) return std::nullopt;
        std::optional<platform::WindowInfo> window;
        waitUntil(
            [&] {
                window = shownWindow();
                return window.has_value();
            },
            std::chrono::seconds(30));
        return window;
    }

    // The application's window as the window manager lists it; the X server names the program
    // of windows that do not themselves. LibreOffice's window is its starter's child's.
    std::optional<platform::WindowInfo> shownWindow() {
        return offMainThread([pid = process_.processId()]() -> std::optional<platform::WindowInfo> {
            const auto list = platform::WindowList::shared();
            const auto windows = list->windows(platform::Screens::current().screens());
            if (!windows) return std::nullopt;
            for (const platform::WindowInfo& window : *windows) {
                if (!window.isOnScreen || window.pixelFrame.height() <= 200) continue;
                const auto process = list->processOf(window);
                if (process && (*process == pid || parentOf(*process) == pid)) return window;
            }
            return std::nullopt;
        });
    }
    static std::optional<std::int64_t> parentOf(std::int64_t process) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
        if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
        // pid (name) state ppid …: the name may hold spaces, so count from its closing parenthesis.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 1 ? std::optional(fields[1].toLongLong()) : std::nullopt;
    }

    QTemporaryDir folder_;
    QProcess process_;
    zentrope::testing::AccessibilityBus bus_;
};

// A colour the preview shows and no application here draws.
const QColor previewColour(255, 0, 255);

// The Tiny Preview of an earlier capture, open over the window where `place` says.
std::unique_ptr<PreviewWindowController> previewOver(const QRect& window, PreviewPlace place) {
    QImage image(400, 300, QImage::Format_RGBA8888_Premultiplied);
    image.fill(previewColour);
    auto preview = std::make_unique<PreviewWindowController>();
    preview->show(ActiveCapture(makeImageRef(std::move(image))));
    QWidget* shown = preview->window();
    if (place == PreviewPlace::corner)
        shown->move(window.right() - shown->width() - 40, window.bottom() - shown->height() - 40);
    else
        shown->move(window.center() - QPoint(shown->width() / 2, shown->height() / 2));
    return preview;
}

qsizetype pixelsOfColour(const QImage& image, const QColor& colour) {
    qsizetype count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == colour;
    return count;
}

// Where each numbered line was read: its number and the top of its box, in pixels from the top.
std::map<int, std::vector<double>> readLines(const QImage& stitched) {
    // A view cut to the rows that scroll starts right at its first line's glyphs; the reader
    // wants some background around text.
    constexpr int border = 24;
    QImage image(stitched.width() + 2 * border, stitched.height() + 2 * border, stitched.format());
    image.fill(stitched.pixel(stitched.width() - 1, stitched.height() / 2));
    QPainter(&image).drawImage(border, border, stitched);
    const auto reading = TiledTextRecognition::read(image, QStringLiteral("en-US"));
    std::map<int, std::vector<double>> found;
    if (!reading) return found;
    // Monospaced text is wide enough apart for the reader to take the numbers for a column of
    // their own, and its zero, drawn with a dot, for a letter.
    static const QRegularExpression number(QStringLiteral("(?:^|\\s)([0-9OoØ@]{3})(?:\\s|$)"));
    for (const RecognisedTextLine& line : reading->lines) {
        const auto match = number.match(line.text);
        if (!match.hasMatch()) continue;
        QString digits = match.captured(1);
        for (QChar& c : digits)
            if (!c.isDigit()) c = QLatin1Char('0');
        found[digits.toInt()].push_back((1 - line.bounds.maxY()) * image.height() - border);
    }
    return found;
}

// Read back, the image holds the first and the last line, and every line read stands once, in
// order, at one pitch within its page and with the pages one page pitch apart: no band of the
// content is lost or doubled, so the image is as tall as the content.
void expectEveryLineOnceInOrder(const QImage& stitched, int linesPerPage) {
    const std::map<int, std::vector<double>> lines = readLines(stitched);
    ASSERT_FALSE(lines.empty()) << "no line read";
    ASSERT_TRUE(lines.contains(1) && lines.contains(lineCount))
        << "first or last line missing; lines read: " << lines.size() << ", from " << lines.begin()->first << " to "
        << lines.rbegin()->first;
    EXPECT_GE(lines.size(), std::size_t(lineCount * 9 / 10)) << "too few lines read";
    // Every line at one place, and the lines at one pitch from the first: a lost or doubled
    // band of rows moves every line below it off that pitch.
    // The pitches and the first line's place are the medians of what the lines show, so that one
    // box the reader drew too tall (a window border beside the first line) does not skew them all.
    const auto median = [](std::vector<double> values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    const int pages = lineCount / linesPerPage;
    const auto pageOf = [&](int n) { return (n - 1) / linesPerPage; };
    // Lines half a page apart, since the pitch of a page drawn at a scale may fall between pixels.
    const int apart = linesPerPage / 2;
    std::vector<double> pitches;
    for (const auto& [n, tops] : lines) {
        if (const auto far = lines.find(n + apart); far != lines.end() && pageOf(n) == pageOf(n + apart))
            pitches.push_back((far->second.front() - tops.front()) / apart);
    }
    ASSERT_FALSE(pitches.empty()) << "too few lines read";
    const double pitch = median(pitches);
    // Pages half the document apart.
    double pagePitch = 0;
    if (pages > 1) {
        std::vector<double> pagePitches;
        for (const auto& [n, tops] : lines) {
            if (const auto far = lines.find(n + lineCount / 2); far != lines.end())
                pagePitches.push_back((far->second.front() - tops.front()) / (pages / 2));
        }
        ASSERT_FALSE(pagePitches.empty()) << "too few lines read";
        pagePitch = median(pagePitches);
    }
    const auto offset = [&](int n) { return pageOf(n) * pagePitch + ((n - 1) % linesPerPage) * pitch; };
    std::vector<double> firsts;
    for (const auto& [n, tops] : lines) firsts.push_back(tops.front() - offset(n));
    const double first = median(firsts);
    for (const auto& [n, tops] : lines) {
        // The reader's overlapping tiles may read a line twice, at one place; a doubled band
        // shows it at two.
        const auto [lowest, highest] = std::minmax_element(tops.begin(), tops.end());
        EXPECT_LT(*highest - *lowest, pitch / 2) << "line " << n << " stands at two places";
        EXPECT_NEAR(tops.front(), first + offset(n), pitch / 3) << "line " << n;
    }
    // As tall as the content: the lines, and no more than the view's own margins around them.
    const double content = offset(lineCount) + pitch;
    EXPECT_GE(stitched.height(), content - pitch);
    EXPECT_LE(stitched.height(), content + (pages > 1 ? pagePitch : 4 * pitch));
}

TEST_P(DesktopApplication, StitchedImageHoldsEveryLineOnceFromFirstToLast) {
    const QTemporaryDir& folder = folder_;
    QString text;
    for (int n = 1; n <= lineCount; ++n) text += numberedLine(n) + QLatin1Char('\n');
    const QString textPath = folder.filePath(QStringLiteral("lines.txt"));
    QFile file(textPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size());
    file.close();

    const std::optional<platform::WindowInfo> shown = start(textPath);
    ASSERT_TRUE(shown) << GetParam().name << " showed no window";
    // Time to draw and, for those that take part, to join the accessibility bus.
    zentrope::testing::spinEventLoop(std::chrono::seconds(3));
    std::optional<QRect> window = shown->pixelFrame;
    if (!GetParam().arrangement.empty()) {
        for (const QStringList& command : GetParam().arrangement)
            ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                        QStringList(command).replaceInStrings(QStringLiteral("%w"), QString::number(shown->id))),
                      0);
        zentrope::testing::spinEventLoop(std::chrono::seconds(1));
        const auto arranged = shownWindow();
        ASSERT_TRUE(arranged);
        window = arranged->pixelFrame;
    }
    auto input = platform::Input::shared();
    const QPoint pointer = window->center();
    ASSERT_TRUE(input->warpPointer(pointer));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(pointer.x()),
                                                            QString::number(pointer.y()), QStringLiteral("click"),
                                                            QStringLiteral("1")}),
              0);
    if (GetParam().clicksToTop > 0) {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("--repeat"),
                                                      QString::number(GetParam().clicksToTop), QStringLiteral("--delay"),
                                                      QStringLiteral("5"), QStringLiteral("4")});
    }
    std::unique_ptr<PreviewWindowController> preview;
    if (GetParam().preview != PreviewPlace::none) {
        preview = previewOver(*window, GetParam().preview);
        ASSERT_TRUE(preview->window()->geometry().intersects(*window));
        ASSERT_EQ(preview->window()->geometry().contains(pointer), GetParam().preview == PreviewPlace::underThePointer);
    }
    zentrope::testing::spinEventLoop(std::chrono::seconds(1));

    // Each capture puts the view back where it stood, so the next one starts at the top again.
    const QImage firstRows = viewRows(*window);
    for (int capture = 1; capture <= GetParam().captures; ++capture) {
        SCOPED_TRACE(capture);
        if (capture > 1 && GetParam().laterPointer) {
            const QPointF at = *GetParam().laterPointer;
            ASSERT_TRUE(input->warpPointer(QPoint(window->x() + int(window->width() * at.x()),
                                                  window->y() + int(window->height() * at.y()))));
        }
        const std::optional<bool> switchBefore = zentrope::testing::assistiveTechnologiesEnabled();
        const auto began = std::chrono::steady_clock::now();
        ScrollingCaptureProgressPanel panel;
        panel.show();
        zentrope::testing::spinEventLoop(std::chrono::milliseconds(300));
        const auto outcome = zentrope::testing::runScrollingCapture(
            std::chrono::seconds(240), [&panel](bool visible) { panel.setCaptureInteractionVisible(visible); });
        panel.close();
        // For bench/scrolling-applications, which compares the applications' pace; never asserted.
        RecordProperty(QStringLiteral("capture_%1_milliseconds").arg(capture).toStdString(),
                       int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count()));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(zentrope::testing::assistiveTechnologiesEnabled(), switchBefore) << "the desktop's switch changed";
        const bool refused = !outcome->result && GetParam().mayRefuse && outcome->result.error().error() &&
                             !outcome->result.error().error()->localizedDescription().isEmpty();
        if (refused) {
            RecordProperty(QStringLiteral("capture_%1_refused").arg(capture).toStdString(),
                           outcome->result.error().error()->localizedDescription().toStdString());
        } else {
            ASSERT_TRUE(outcome->result.has_value()) << outcome->result.error().error()->localizedDescription().toStdString();
            const QImage stitched = (*outcome->result)->convertToFormat(QImage::Format_RGB32);
            stitched.save(folder.filePath(QStringLiteral("stitched-%1.png").arg(capture)));
            if (preview) {
                EXPECT_TRUE(preview->isVisible()) << "the preview was closed";
                EXPECT_EQ(pixelsOfColour(stitched, previewColour), 0) << "the preview is in the image";
            }
            expectEveryLineOnceInOrder(stitched, GetParam().linesPerPage);
            if (HasFatalFailure()) return;
        }
        // Back at its first lines: a caret's blink aside, the rows it showed before.
        zentrope::testing::spinEventLoop(std::chrono::seconds(1));
        const QImage rowsAfter = viewRows(*window);
        EXPECT_LT(changedShare(firstRows, rowsAfter), 0.01) << "the view was not put back";
        if (HasFailure()) {
            firstRows.save(folder.filePath(QStringLiteral("rows-before.png")));
            rowsAfter.save(folder.filePath(QStringLiteral("rows-after-%1.png").arg(capture)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, DesktopApplication,
    ::testing::Values(
        Application{"GtkTextView", "zenity",
                    [](const QString& text) {
                        return QStringList{QStringLiteral("--text-info"), QStringLiteral("--filename=") + text,
                                           QStringLiteral("--width=700"), QStringLiteral("--height=500")};
                    }},
        // Qt's own editor example, as Debian ships it: a QPlainTextEdit.
        Application{"QtTextEditor", "/usr/lib/x86_64-linux-gnu/qt5/examples/widgets/mainwindows/application/application",
                    [](const QString& text) { return QStringList{text}; }},
        // A WebKit page (surf) is not in the list yet: its last line comes out cut, since the
        // view's frame as the accessibility interface gives it ends above the page's last rows.
        // A terminal opens at its end: the person scrolls its scroll-back to the top first.
        Application{"XTermScrollBack", "xterm",
                    [](const QString& text) {
                        return QStringList{QStringLiteral("-sl"), QStringLiteral("2000"), QStringLiteral("-fa"),
                                           QStringLiteral("DejaVu Sans Mono"), QStringLiteral("-fs"), QStringLiteral("13"),
                                           QStringLiteral("-geometry"),
                                           QStringLiteral("80x30"), QStringLiteral("-e"), QStringLiteral("sh"),
                                           QStringLiteral("-c"), QStringLiteral("cat '%1'; exec sleep 600").arg(text)};
                    },
                    200},
        // Neither joins the accessibility bus; Tk's window names no process (_NET_WM_PID).
        // In the middle of the screen under the pointer, then with the pointer near its corner.
        Application{"TkTextView", "python3", tkTextView, 0, false, screenCentre, 2, PreviewPlace::none, QPointF(0.2, 0.8)},
        // Under the pointer, the preview of a capture before has the focus: the window comes
        // forward as it is scrolled, and each grab of a frame takes the preview off the screen
        // and puts it back.
        Application{"TkTextViewUnderThePreview", "python3", tkTextView, 0, false, screenCentre, 2, PreviewPlace::underThePointer},
        Application{"MuPDF", "mupdf-gl", muPdfDocument, 0, false, muPdfReadingWidth},
        // MuPDF's X11 viewer turns to the next page's top once the wheel reaches a page's end:
        // no frame shows both pages' rows, so nothing can be stitched across the turn.
        Application{"MuPDFPages", "mupdf", muPdfPages, 0, false, muPdfReadingWidth, 1, PreviewPlace::none, std::nullopt, true,
                    linesPerPdfPage},
        // Smooth scrolling glides past a wheel click's count: the view is put back by measurement.
        Application{"FirefoxTwice", "firefox-esr", firefoxPage, 0, false, {}, 2},
        // With them on, the page is found through the accessibility interface as a web document.
        Application{"FirefoxAssistive", "firefox-esr", firefoxPage},
        Application{"FirefoxTwiceUnderThePreview", "firefox-esr", firefoxPage, 0, false, {}, 2, PreviewPlace::corner},
        // Writer's window opens maximised and draws some lines a row off where their places round
        // the other way.
        Application{"LibreOfficeWriter", "soffice", writerPage}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zentrope
