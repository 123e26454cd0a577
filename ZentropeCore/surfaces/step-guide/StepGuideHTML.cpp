/*
 * Builds a guide as one self-contained HTML page. document turns the steps into list items through
 * item, then joins them with the escaped title, the language and the style sheet. Captions, title
 * and language pass through escaped before they enter the markup, and one picture that fails stops
 * the whole page.
 */
#include "StepGuideHTML.h"

#include "PngEncoding.h"

#include <QStringList>

#include <cmath>

namespace zentrope::StepGuideHTML {
namespace {

// The page's look for light, dark and print; its font list is a web font stack for readers
// on any system.
const QString styleSheet = QStringLiteral(
    ":root{color-scheme:light dark;--page:#f5f5f7;--card:#fff;--text:#1d1d1f;--line:#d2d2d7;--accent:#5856d6}\n"
    "@media (prefers-color-scheme:dark){:root{--page:#1c1c1e;--card:#2c2c2e;--text:#f5f5f7;--line:#3a3a3c;"
    "--accent:#7d7aff}}\n"
    "*{box-sizing:border-box}\n"
    "body{margin:0;background:var(--page);color:var(--text);font:16px/1.5 -apple-system,BlinkMacSystemFont,"
    "\"Helvetica Neue\",Helvetica,Arial,sans-serif}\n"
    "main{max-width:960px;margin:0 auto;padding:40px 16px}\n"
    "h1{font-size:28px;line-height:1.2;margin:0 0 24px}\n"
    "ol{list-style:none;margin:0;padding:0}\n"
    "li{background:var(--card);border:1px solid var(--line);border-radius:16px;padding:20px;margin:0 0 24px;"
    "break-inside:avoid}\n"
    "h2{display:flex;gap:12px;align-items:center;font-size:18px;line-height:1.3;margin:0 0 16px}\n"
    ".number{flex:none;display:inline-flex;align-items:center;justify-content:center;width:32px;height:32px;"
    "border-radius:50%;background:var(--accent);color:#fff;font-size:16px}\n"
    "img{display:block;max-width:100%;height:auto;border-radius:8px}\n"
    "@media print{:root{--page:#fff;--card:#fff;--text:#000;--line:#d2d2d7}main{padding:0}}");

// Goes through an integer because QString::number on a double keeps six significant digits by
// default and may switch to exponent form. A size of 400.5 becomes "401".
QString rounded(double value) { return QString::number(static_cast<long long>(std::round(value))); }

// Makes one step's list item, or none when the picture is missing or cannot be encoded.
std::optional<QString> item(const StepGuide::Step& step) {
    if (!step.image) return std::nullopt;
    const std::optional<QByteArray> png = encodePNG(*step.image);
    if (!png) return std::nullopt;
    // The attributes give the size in points while the PNG keeps all its pixels, so an 801 pixel
    // wide capture at scale 2 is shown 401 wide without losing detail.
    const QSizeF size = step.pointSize();
    // The number badge is hidden from screen readers; the alt text gives them the step number
    // instead.
    return QStringLiteral("<li>\n<h2><span class=\"number\" aria-hidden=\"true\">") + QString::number(step.number) +
           QStringLiteral("</span>") + escaped(step.heading()) + QStringLiteral("</h2>\n<img src=\"data:image/png;base64,") +
           QString::fromLatin1(png->toBase64()) + QStringLiteral("\" width=\"") + rounded(size.width()) +
           QStringLiteral("\" height=\"") + rounded(size.height()) + QStringLiteral("\" alt=\"") +
           escaped(step.imageDescription()) + QStringLiteral("\">\n</li>");
}

} // namespace

QString escaped(const QString& text) {
    QString result = text;
    // A later pass would hit the ampersands of entities already inserted and turn "&lt;" into
    // "&amp;lt;".
    result.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    result.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    result.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    // Both kinds of quote are replaced because the result is also used inside attributes, where a
    // quote would end the value.
    result.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    result.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return result;
}

std::optional<QString> document(const StepGuide& guide, const QString& language) {
    QStringList items;
    for (const StepGuide::Step& step : guide.steps()) {
        std::optional<QString> made = item(step);
        // A guide with a step left out would mislead its reader, so no partial page is returned.
        if (!made) return std::nullopt;
        items.append(*made);
    }
    const QString title = escaped(guide.title());
    // A guide without steps still gives a complete page, with its title and an empty list.
    return QStringLiteral("<!doctype html>\n<html lang=\"") + escaped(language) +
           QStringLiteral("\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" content=\"width=device-width, "
                          "initial-scale=1\">\n<meta name=\"generator\" content=\"Zentrope\">\n<title>") +
           title + QStringLiteral("</title>\n<style>\n") + styleSheet +
           QStringLiteral("\n</style>\n</head>\n<body>\n<main>\n<h1>") + title + QStringLiteral("</h1>\n<ol>\n") +
           items.join(QLatin1Char('\n')) + QStringLiteral("\n</ol>\n</main>\n</body>\n</html>\n");
}

} // namespace zentrope::StepGuideHTML
