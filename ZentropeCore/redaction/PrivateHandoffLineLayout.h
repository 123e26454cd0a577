#pragma once

// Where the characters of one grouped line of a scan lie, so that a finding is boxed by its
// own characters and the rest of its line stays readable. The recogniser boxes characters (or
// runs of them, which share their box's width); where only words are boxed, a character inside
// a word takes its share of the word's width. A character between boxes (a space) takes the
// whole gap, and a fragment read without boxes gives every character the fragment's whole box:
// a finding covers all its characters may be in, never a guessed part of them.

#include "PrivateHandoffCandidate.h"
#include "PrivateHandoffLineCandidates.h"
#include "RecognisedTextLine.h"
#include "Utf16Range.h"

#include <optional>
#include <vector>

namespace zentrope {

class PrivateHandoffLineLayout {
public:
    // A line's fragments, left to right, each with its characters or words when the recogniser
    // gave them.
    explicit PrivateHandoffLineLayout(const std::vector<RecognisedTextLine>& fragments);

    // The line cut at its spaces, each piece boxed by its characters, for the line finders:
    // its text (pieces joined with one space) is the text of the fragments joined the same way.
    const PrivateHandoffLineCandidates::Line& pieces() const { return pieces_; }
    // The union of the boxes of the characters in the range of the line's text; none when it
    // holds no character.
    std::optional<Rect> bounds(platform::Utf16Range range) const;
    // A finding of the line finders (boxed by the pieces it touches) boxed by the characters of
    // its value; its own box when the value is not found where that box says.
    Rect characterBounds(const PrivateHandoffCandidate& candidate) const;

    // One box per UTF-16 unit of the fragment's text.
    static std::vector<Rect> characterBoxes(const RecognisedTextLine& fragment);

private:
    QString text_;
    std::vector<Rect> boxes_;
    PrivateHandoffLineCandidates::Line pieces_;
};

} // namespace zentrope
