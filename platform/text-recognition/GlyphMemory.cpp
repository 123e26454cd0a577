#include "GlyphMemory.h"

#include <QMutexLocker>

#include <algorithm>
#include <map>

namespace zentrope::platform {

namespace {

using Block = RecognitionImage::Block;

// The row most glyphs end on, where more than half of them do; none otherwise. A key holds a
// glyph's place against it, so that marks of one shape at other heights ("-" and "_", "'"
// and ",") stay apart.
std::optional<int> baselineOf(const std::vector<Block>& glyphs)
{
    std::map<int, int> ends;
    for (const Block& glyph : glyphs)
        ++ends[glyph.bottom];
    const auto most = std::max_element(ends.begin(), ends.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most == ends.end() || 2 * most->second <= int(glyphs.size()))
        return std::nullopt;
    return most->first;
}

// The glyph's pixels as captured, not as prepared: the preparation stretches each region of
// the image by its own measure, and one letter would come out in other greys elsewhere.
QByteArray keyOf(const QImage& pixels, Block glyph, int baseline)
{
    const int width = glyph.right - glyph.left, height = glyph.bottom - glyph.top;
    const int bytes = pixels.depth() / 8;
    QByteArray key;
    key.reserve(3 * int(sizeof(int)) + width * height * bytes);
    for (const int measure : {width, height, baseline - glyph.bottom})
        key.append(reinterpret_cast<const char*>(&measure), sizeof measure);
    for (int y = glyph.top; y < glyph.bottom; ++y)
        key.append(reinterpret_cast<const char*>(pixels.constScanLine(y) + glyph.left * bytes), width * bytes);
    return key;
}

// A block of the whole image normalised as the engine's boxes are (origin at the bottom left).
Rect normalised(Block block, QSize whole)
{
    const double w = whole.width(), h = whole.height();
    return {block.left / w, (h - block.bottom) / h, (block.right - block.left) / w, (block.bottom - block.top) / h};
}

} // namespace

// The cut between the gaps read inside words and those read as spaces that the fewest of them
// fall on the wrong side of: the engine now and then reads a space beside a monospaced dot
// ("package. json"), and one such reading must not stop every later word from being spelled.
// Gaps below `letters` part letters, gaps from `spaces` on part words; between the two no
// gap was read, and none is guessed. None where a tenth of the gaps fall wrong, or no space was
// read at all.
std::optional<GlyphMemory::Spacing> GlyphMemory::spacingOf(const Family& family)
{
    int total = 0, spaces = 0;
    for (const auto& [gap, tally] : family.gaps) {
        total += tally.letters + tally.spaces;
        spaces += tally.spaces;
    }
    if (spaces == 0)
        return std::nullopt;
    // Cutting below the first gap counts every letter gap wrong; each gap passed puts its
    // letters right and its spaces wrong.
    int wrong = total - spaces, fewest = wrong;
    Spacing best{family.gaps.begin()->first, family.gaps.begin()->first};
    bool tied = true;
    for (const auto& [gap, tally] : family.gaps) {
        wrong += tally.spaces - tally.letters;
        const int next = gap + 1;
        if (wrong < fewest) {
            fewest = wrong;
            best = {next, next};
            tied = true;
        } else if (wrong == fewest && tied) {
            best.spaces = next;
        } else {
            tied = false;
        }
    }
    if (10 * fewest >= total)
        return std::nullopt;
    // The widest cut of the fewest: up to the next gap read.
    const auto above = family.gaps.lower_bound(best.spaces);
    if (above != family.gaps.end())
        best.spaces = above->first;
    return best;
}

const QString* GlyphMemory::Glyph::reading() const
{
    int total = 0;
    const std::pair<QString, int>* most = nullptr;
    for (const auto& reading : readings) {
        total += reading.second;
        if (!most || reading.second > most->second)
            most = &reading;
    }
    return most && 2 * most->second > total ? &most->first : nullptr;
}

GlyphMemory::GlyphMemory(const QImage& captured, const RecognitionImage& prepared)
    : captured_(captured.depth() >= 8 && captured.size() == prepared.pixels().size() ? captured : prepared.pixels()),
      prepared_(prepared)
{
}

std::optional<GlyphMemory::Part> GlyphMemory::look(Block part) const
{
    Part seen{prepared_.glyphs(part), {}};
    // A glyph the part's edge cuts is left out: the part's neighbour has its other columns.
    const auto cut = [&](int outside) { return !prepared_.glyphs({outside, part.top, outside + 1, part.bottom}).empty(); };
    if (!seen.glyphs.empty() && seen.glyphs.front().left == part.left && part.left > 0 && cut(part.left - 1))
        seen.glyphs.erase(seen.glyphs.begin());
    if (!seen.glyphs.empty() && seen.glyphs.back().right == part.right && part.right < prepared_.pixels().width()
        && cut(part.right))
        seen.glyphs.pop_back();
    if (seen.glyphs.empty())
        return std::nullopt;
    const auto baseline = baselineOf(seen.glyphs);
    if (!baseline)
        return std::nullopt;
    for (const Block& glyph : seen.glyphs)
        seen.keys.push_back(keyOf(captured_, glyph, *baseline));
    return seen;
}

int GlyphMemory::root(int family) const
{
    while (families_[size_t(family)].parent != family)
        family = families_[size_t(family)].parent;
    return family;
}

void GlyphMemory::learn(const Part& part, const std::vector<RecognizedText>& read)
{
    if (read.size() != 1)
        return;
    const RecognizedText& line = read.front();
    // The characters read in each glyph, by where their middles fall; letters that touch make
    // one glyph ("t_m" in a terminal, whose underscore fills its cell). A character beside
    // every glyph belongs to a cut one and is left out; one between two glyphs pairs with none.
    const double width = prepared_.pixels().width();
    std::vector<std::pair<Utf16Range, size_t>> paired; // the text of a glyph, and the glyph
    for (const RecognizedText::CharacterBox& box : line.characterBoxes) {
        if (line.text.mid(box.range.location, box.range.length).trimmed().isEmpty())
            continue;
        const double middle = box.bounds.midX() * width;
        if (middle < part.glyphs.front().left - 1 || middle > part.glyphs.back().right + 1)
            continue;
        const auto glyph = std::find_if(part.glyphs.begin(), part.glyphs.end(),
                                        [&](const Block& g) { return middle >= g.left - 1 && middle <= g.right + 1; });
        if (glyph == part.glyphs.end())
            return;
        const size_t at = size_t(glyph - part.glyphs.begin());
        if (!paired.empty() && paired.back().second == at)
            paired.back().first.length = box.range.end() - paired.back().first.location;
        else if (paired.empty() ? at == 0 : at == paired.back().second + 1)
            paired.push_back({box.range, at});
        else
            return; // a glyph without a character
    }
    if (paired.size() != part.glyphs.size())
        return;
    std::vector<QString> texts;
    for (const auto& [range, glyph] : paired) {
        texts.push_back(line.text.mid(range.location, range.length));
        if (texts.back().contains(QLatin1Char(' ')))
            return;
    }
    Family observed;
    for (size_t i = 0; i + 1 < paired.size(); ++i) {
        const int gap = part.glyphs[i + 1].left - part.glyphs[i].right;
        const qsizetype from = paired[i].first.end();
        const bool spaced = line.text.mid(from, paired[i + 1].first.location - from).contains(QLatin1Char(' '));
        ++(spaced ? observed.gaps[gap].spaces : observed.gaps[gap].letters);
    }

    QMutexLocker lock(&mutex_);
    const int family = int(families_.size());
    observed.parent = family;
    families_.push_back(std::move(observed));
    for (size_t i = 0; i < texts.size(); ++i) {
        const QString& text = texts[i];
        const auto known = glyphs_.find(part.keys[i]);
        if (known == glyphs_.end()) {
            glyphs_.insert(part.keys[i], {{{text, 1}}, family});
            continue;
        }
        const auto same = std::find_if(known->readings.begin(), known->readings.end(),
                                       [&](const auto& reading) { return reading.first == text; });
        if (same == known->readings.end())
            known->readings.emplace_back(text, 1);
        else
            ++same->second;
        // The glyph's family joins this one, gaps and all.
        const int other = root(known->family);
        if (other == family)
            continue;
        for (const auto& [gap, tally] : families_[size_t(other)].gaps) {
            families_[size_t(family)].gaps[gap].letters += tally.letters;
            families_[size_t(family)].gaps[gap].spaces += tally.spaces;
        }
        families_[size_t(other)].gaps.clear();
        families_[size_t(other)].parent = family;
    }
}

std::optional<std::vector<RecognizedText>> GlyphMemory::recall(const Part& part, bool keepsCharacterBoxes) const
{
    RecognizedText line;
    const QSize whole = prepared_.pixels().size();
    Block bounds = part.glyphs.front();

    QMutexLocker lock(&mutex_);
    std::vector<QString> texts;
    std::optional<int> family;
    for (const QByteArray& key : part.keys) {
        const auto known = glyphs_.constFind(key);
        const QString* text = known == glyphs_.cend() ? nullptr : known->reading();
        if (!text)
            return std::nullopt;
        const int its = root(known->family);
        if (family && *family != its)
            return std::nullopt;
        family = its;
        texts.push_back(*text);
    }
    const auto spacing = spacingOf(families_[size_t(*family)]);
    for (size_t i = 0; i < part.glyphs.size(); ++i) {
        const Block& glyph = part.glyphs[i];
        if (i > 0) {
            const int gap = glyph.left - part.glyphs[i - 1].right;
            if (spacing && gap >= spacing->spaces)
                line.text += QLatin1Char(' ');
            else if (!spacing || gap >= spacing->letters)
                return std::nullopt;
        }
        if (keepsCharacterBoxes)
            line.characterBoxes.push_back({{line.text.size(), texts[i].size()}, normalised(glyph, whole)});
        line.text += texts[i];
        bounds = {std::min(bounds.left, glyph.left), std::min(bounds.top, glyph.top),
                  std::max(bounds.right, glyph.right), std::max(bounds.bottom, glyph.bottom)};
    }
    line.boundingBox = normalised(bounds, whole);
    return std::vector<RecognizedText>{std::move(line)};
}

} // namespace zentrope::platform
