/*
 * Checks how stored workflows are read from JSON into step lists and written back. Two small
 * helpers parse a literal and reduce its steps to their kinds, so that a table can compare a whole
 * list at once, while the later tests look at single fields. The tests cover retired forms and
 * their migration, the limit on stored steps, the fallback of single fields and the round trip
 * through text.
 */
#include "CaptureWorkflowCoding.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zentrope {
namespace {

using Kind = CaptureWorkflowActionKind;
using nlohmann::json;

// Needs text that holds a JSON object: the optional is dereferenced unchecked, and json::parse
// throws on malformed text.
std::vector<CaptureWorkflowAction> actionsOf(const char* text) {
    return CaptureWorkflowCoding::decodeWorkflow(json::parse(text))->actions;
}

std::vector<Kind> kindsOf(const std::vector<CaptureWorkflowAction>& actions) {
    std::vector<Kind> kinds;
    for (const auto& action : actions) kinds.push_back(action.kind);
    return kinds;
}

TEST(CaptureWorkflowCoding, StepListsMigrateAndFallBack) {
    struct Case {
        const char* json;
        std::vector<Kind> kinds;
    };
    // An absent list reads as Copy and Save, but a list that is present and empty stays empty, as
    // does one with no readable entry. When "actions" is no array the flat keys decide, so
    // "copiesToClipboard" false leaves only Save. A lone paste has no copy before it and becomes
    // Copy and Save.
    const Case cases[] = {
        {R"({})", {Kind::copy, Kind::save}},
        {R"({"actions":[]})", {}},
        {R"({"actions":[{"kind":"teleport"},{"x":1},3]})", {}},
        {R"({"actions":"x","copiesToClipboard":false})", {Kind::save}},
        {R"({"actions":[{"kind":"paste"}]})", {Kind::copy, Kind::save}},
        {R"({"actions":[{"kind":"sendToAgent"},{"kind":"sendToAgent"},{"kind":"paste"}]})", {Kind::sendTo, Kind::sendTo}},
        {R"({"framePreset":3,"copiesToClipboard":false,"followUp":"openInApp","appPath":"/a.desktop"})",
         {Kind::frame, Kind::save, Kind::openApp}},
        {R"({"fileNameTemplate":"T","followUp":"revealInFinder"})", {Kind::copy, Kind::save, Kind::revealInFinder}},
    };
    for (const Case& c : cases) EXPECT_EQ(kindsOf(actionsOf(c.json)), c.kinds) << c.json;

    const auto pasted = actionsOf(R"({"actions":[{"kind":"copy"},{"kind":"paste","pasteDelay":1.5}]})");
    EXPECT_FALSE(pasted[1].asksForTarget);
    EXPECT_EQ(pasted[1].pasteDelay, 1.5);
    // The paste is absorbed: one step remains, it still asks for its target, and it takes over the
    // paste's delay of 0.8.
    const auto absorbed = actionsOf(R"({"actions":[{"kind":"sendToAgent"},{"kind":"paste","pasteDelay":0.8}]})");
    ASSERT_EQ(absorbed.size(), 1u);
    EXPECT_TRUE(absorbed[0].asksForTarget);
    EXPECT_EQ(absorbed[0].pasteDelay, 0.8);
    // Interleaved retired steps: each paste goes to the earliest Send to still without one, and a
    // paste with no Send to waiting stays a pasting step of its own.
    const auto interleaved = actionsOf(R"({"actions":[{"kind":"copy"},{"kind":"sendToAgent","pasteDelay":3},
        {"kind":"sendToAgent","pasteDelay":4},{"kind":"paste","pasteDelay":0.5},{"kind":"sendToAgent","pasteDelay":5},
        {"kind":"paste","pasteDelay":0.6},{"kind":"paste","pasteDelay":0.7},{"kind":"paste","pasteDelay":0.9}]})");
    ASSERT_EQ(interleaved.size(), 5u);
    std::vector<std::pair<bool, double>> steps;
    // Starts at 1 to pass over the copy. The delays 3, 4 and 5 of the Send to steps give way to
    // those of the pastes that joined them.
    for (size_t i = 1; i < interleaved.size(); ++i) steps.emplace_back(interleaved[i].asksForTarget, interleaved[i].pasteDelay);
    EXPECT_EQ(steps, (std::vector<std::pair<bool, double>>{{true, 0.5}, {true, 0.6}, {true, 0.7}, {false, 0.9}}));
    const auto legacy = actionsOf(R"({"fileNameTemplate":"T","followUp":"revealInFinder"})");
    EXPECT_EQ(legacy[1].fileNameTemplate, "T");
    // Without "copiesToClipboard" the list is frame, copy, save, open app, so the app's path is on
    // the step at index 3.
    EXPECT_EQ(actionsOf(R"({"framePreset":3,"followUp":"openInApp","appPath":"/a.desktop"})")[3].appPath, "/a.desktop");
}

// A runaway file of retired steps once took most of a minute to start: only the first steps are
// read, and the retired ones join in one pass.
TEST(CaptureWorkflowCoding, ReadsAtMostTheMaximumOfStoredSteps) {
    json workflow = {{"actions", json::array()}};
    // Repeats two Send to steps and a paste. Read in full, the list would give 80,000 steps.
    for (int i = 0; i < 120'000; ++i) workflow["actions"].push_back({{"kind", i % 3 == 2 ? "paste" : "sendToAgent"}});
    const auto actions = CaptureWorkflowCoding::decodeWorkflow(workflow)->actions;
    // Of the first hundred entries, 67 are Send to steps; the 33 pastes joined the earliest of them.
    EXPECT_EQ(actions.size(), 67u);
    // A paste that had not been joined would show up here as a step that does not ask for its
    // target.
    EXPECT_TRUE(std::ranges::all_of(actions, [](const auto& a) { return a.kind == Kind::sendTo && a.asksForTarget; }));
}

TEST(CaptureWorkflowCoding, FieldsFallBackOneByOne) {
    const auto read = [](const char* text) { return *CaptureWorkflowCoding::decodeAction(json::parse(text)); };
    // Numbers outside the range are clamped, 25 to 10 and -1 to 0, while a number written as text
    // is not converted and gives the default of 0.2.
    EXPECT_EQ(read(R"({"kind":"sendTo","pasteDelay":25})").pasteDelay, 10);
    EXPECT_EQ(read(R"({"kind":"sendTo","pasteDelay":-1})").pasteDelay, 0);
    EXPECT_EQ(read(R"({"kind":"sendTo","pasteDelay":"2"})").pasteDelay, 0.2);
    EXPECT_FALSE(read(R"({"kind":"sendTo","asksForTarget":false})").asksForTarget);
    EXPECT_TRUE(read(R"({"kind":"sendTo"})").asksForTarget);
    // Values of the wrong type are not coerced: 2.5 is not rounded to a preset, and in the next
    // check 1 does not count as true.
    EXPECT_EQ(read(R"({"kind":"frame","framePreset":2.5})").framePreset, 0);
    EXPECT_FALSE(read(R"({"kind":"save","saveAtOneX":1})").saveAtOneX);
    // An object with only these three keys is not accepted as a colour. The whole colour takes its
    // default, yet the preset beside it is kept.
    const auto colour = read(R"({"kind":"frame","framePreset":6,"frameCustomColour":{"red":1,"green":0,"blue":0}})");
    EXPECT_EQ(colour.frameCustomColour, CaptureWorkflowAction().frameCustomColour);
    EXPECT_EQ(colour.framePreset, 6);
    EXPECT_FALSE(CaptureWorkflowCoding::decodeAction(json::parse(R"({"kind":"Copy"})")));
    EXPECT_FALSE(CaptureWorkflowCoding::decodeWorkflow(json::parse("[]")));
}

TEST(CaptureWorkflowCoding, WritesTheCurrentFormAndReadsItBack) {
    CaptureWorkflowAction save(Kind::save);
    const auto written = CaptureWorkflowCoding::encode(save);
    // Counts the keys without the two optional paths, so a field added to the stored form changes
    // this number.
    EXPECT_EQ(written.size(), 13u);
    EXPECT_FALSE(written.contains("folderPath"));
    EXPECT_FALSE(written.contains("appPath"));
    EXPECT_EQ(written.begin().key(), "kind");
    EXPECT_EQ(CaptureWorkflowCoding::decodeAction(json::parse(written.dump())), save);

    CaptureWorkflow workflow;
    workflow.actions = actionsOf(R"({"actions":[{"kind":"copy"},{"kind":"paste"}]})");
    // An empty path is present, not absent, so its key must still be written.
    workflow.actions[0].folderPath = "";
    const auto encoded = CaptureWorkflowCoding::encode(workflow);
    EXPECT_EQ(encoded["actions"][1]["kind"], "sendTo");
    EXPECT_EQ(encoded["actions"][0]["folderPath"], "");
    // QUuid gives lower case, so the stored form is compared in upper case and without braces.
    EXPECT_EQ(encoded["id"], workflow.id.toString(QUuid::WithoutBraces).toUpper().toStdString());
    EXPECT_EQ(CaptureWorkflowCoding::decodeWorkflow(json::parse(encoded.dump())), workflow);
}

} // namespace
} // namespace zentrope
