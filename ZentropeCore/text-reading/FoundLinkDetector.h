#pragma once

#include "CharacterRange.h"
#include "EditorTextIndex.h"
#include "FoundLink.h"
#include "RecognisedBarcode.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

namespace zentrope {

// Turns recognised text and QR payloads into links: web addresses (a bare address becomes an
// https link; a host that reads like a file name is no link) and e-mail addresses. Pure apart
// from its lazily made constants; callable from any thread.
namespace FoundLinkDetector {

struct TextMatch {
    FoundLink link;
    // The characters of the text that show the link.
    CharacterRange range;
};

// Last host labels that make a bare address look like a file name ("notes.txt").
const QSet<QString>& fileLikeEndings();

std::vector<TextMatch> matches(const QString& text);
// Accepts or rejects one address the link detector found, given the text that shows it.
std::optional<FoundLink> link(const QUrl& url, QStringView shown);
// The links of plain lines, without boxes, merged.
std::vector<FoundLink> links(const QStringList& lines);
// The links of an index, each with the pixel box of its text, merged.
std::vector<FoundLink> links(const EditorTextIndex& index);
// The web links that QR codes carry, with the codes' pixel boxes; not merged.
std::vector<FoundLink> links(const std::vector<RecognisedBarcode>& barcodes, Size imageSize);
// A QR payload that is an http or https address with a dotted host.
std::optional<QUrl> webURL(const QString& payload);
// One link per address (compared without regard to letter case), in first-seen order,
// carrying the boxes of every occurrence.
std::vector<FoundLink> merged(const std::vector<FoundLink>& links);

} // namespace FoundLinkDetector

} // namespace zentrope
