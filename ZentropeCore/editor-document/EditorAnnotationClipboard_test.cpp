/*
 * Checks that storing replaces the held mark, that menu action names map to commands, and that the
 * canvas takes only the commands its state allows. The clipboard object is filled in the first
 * test alone; the others pass plain names and flags, so the tests can run in any order.
 */
#include "EditorAnnotationClipboard.h"
#include "EditorClipboardCommand.h"
#include "EditorClipboardRouting.h"
#include "EditorCopyTarget.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

TEST(EditorAnnotationClipboardTest, HoldsTheLastStoredAnnotation) {
    EditorAnnotationClipboard clipboard;
    EXPECT_TRUE(clipboard.isEmpty());
    clipboard.store(EditorAnnotation::Redact{{0, 0, 5, 5}});
    clipboard.store(EditorAnnotation::Erase{{1, 1, 5, 5}});
    EXPECT_FALSE(clipboard.isEmpty());
    EXPECT_EQ(clipboard.annotation(), EditorAnnotation(EditorAnnotation::Erase{{1, 1, 5, 5}}));
    // Compares addresses only and stores nothing in the shared object, so no mark leaks into other
    // tests.
    EXPECT_EQ(&EditorAnnotationClipboard::shared(), &EditorAnnotationClipboard::shared());
}

TEST(EditorAnnotationClipboardTest, CommandsFromMenuActions) {
    EXPECT_EQ(editorClipboardCommand(QStringLiteral("cut:")), EditorClipboardCommand::cut);
    EXPECT_EQ(editorClipboardCommand(QStringLiteral("copy:")), EditorClipboardCommand::copy);
    EXPECT_EQ(editorClipboardCommand(QStringLiteral("paste:")), EditorClipboardCommand::paste);
    EXPECT_EQ(editorClipboardCommand(QStringLiteral("duplicate:")), EditorClipboardCommand::duplicate);
    // An unknown name and an absent name both give no command.
    EXPECT_EQ(editorClipboardCommand(QStringLiteral("selectAll:")), std::nullopt);
    EXPECT_EQ(editorClipboardCommand(std::nullopt), std::nullopt);
}

TEST(EditorAnnotationClipboardTest, Routing) {
    using C = EditorClipboardCommand;
    struct Case {
        bool editing, selection, held;
        EditorCopyTarget target;
        bool cut, copy, paste, duplicate;
    };
    // Editing switches everything off, even with a selection and a held mark. Otherwise cut, copy
    // and duplicate follow the selection, while paste follows the held mark alone.
    const Case cases[] = {
        {true, true, true, EditorCopyTarget::fieldEditor, false, false, false, false},
        {false, false, false, EditorCopyTarget::image, false, false, false, false},
        {false, false, true, EditorCopyTarget::image, false, false, true, false},
        {false, true, false, EditorCopyTarget::annotation, true, true, false, true},
        {false, true, true, EditorCopyTarget::annotation, true, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EditorCopyTargets::resolve(c.editing, c.selection), c.target);
        // The flags go in as selection, held, editing, which is not the order of the struct; a
        // swap of bools would still compile.
        EXPECT_EQ(EditorClipboardRouting::canvasHandles(C::cut, c.selection, c.held, c.editing), c.cut);
        EXPECT_EQ(EditorClipboardRouting::canvasHandles(C::copy, c.selection, c.held, c.editing), c.copy);
        EXPECT_EQ(EditorClipboardRouting::canvasHandles(C::paste, c.selection, c.held, c.editing), c.paste);
        EXPECT_EQ(EditorClipboardRouting::canvasHandles(C::duplicate, c.selection, c.held, c.editing), c.duplicate);
    }
}

} // namespace
} // namespace zentrope
