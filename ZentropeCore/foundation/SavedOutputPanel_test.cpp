/*
 * Checks saving at three levels: the naming rules in tables, save() writing into temporary
 * folders, and the real dialog, driven by filling in its name field and accepting it. Preferences
 * are kept in memory, so the tests don't touch the user's settings. begin() takes the process-wide
 * defaults instead of a parameter, so the fixture near the end swaps those for each test and puts
 * the previous ones back. Its save finishes in the background, which is why those tests run the
 * event loop before they look at the results.
 */
#include "SavedOutputPanel.h"

#include "MemoryUserDefaults.h"
#include "SavedOutputAccessoryView.h"
#include "SavedOutputPreferences.h"
#include "TestSupport.h"
#include "ZentropeLocalisation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

namespace P = SavedOutputPreferences;

// Both sides are odd, so saving at 1x from a scale of 2 has to round: 100.5 to 101 and 49.5 to 50.
QImage sampleImage() {
    QImage image(201, 99, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(200, 40, 40));
    return image;
}

// This is the object name Qt gives the name field of its own file dialog; a native platform dialog
// has no such child, and the result would be null.
QLineEdit* nameField(QFileDialog* sheet) { return sheet->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

TEST(SavedOutputPanel, ReplacingPathExtension) {
    struct Case {
        const char* name;
        SavedImageFormat format;
        const char* result;
    };
    // Only an ending that names a saved format is replaced, so "board v1.2.jpg" loses ".jpg" but
    // keeps ".2". The last rows are the edge cases: a leading dot starts no extension, a trailing
    // dot is not doubled, and a dot in a folder name is ignored.
    const Case cases[] = {
        {"Zentrope Capture.png", SavedImageFormat::jpeg, "Zentrope Capture.jpeg"},
        {"shot", SavedImageFormat::png, "shot.png"},
        {"archive.tar.gz", SavedImageFormat::pdf, "archive.tar.gz.pdf"},
        {"Setup v1.2", SavedImageFormat::png, "Setup v1.2.png"},
        {"board v1.2.jpg", SavedImageFormat::png, "board v1.2.png"},
        {"report 2024.05.01", SavedImageFormat::jpeg, "report 2024.05.01.jpeg"},
        {"shot.JPG", SavedImageFormat::pdf, "shot.pdf"},
        {"ed.jpg", SavedImageFormat::jpeg, "ed.jpg"},
        {".hidden", SavedImageFormat::png, ".hidden.png"},
        {"name.", SavedImageFormat::png, "name.png"},
        {"v1.x/shot", SavedImageFormat::png, "v1.x/shot.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SavedOutputPanel::replacingPathExtension(QString::fromUtf8(c.name), c.format), c.result) << c.name;
    }
}

TEST(SavedOutputPanel, TargetFollowsTheTypedExtensionElseTheSelectedFormat) {
    struct Case {
        const char* confirmed;
        SavedImageFormat selected;
        SavedOutputPanel::Target target;
    };
    // A recognised extension beats the selected format in any letter case and keeps its spelling:
    // "x.Pdf" with JPEG selected is a PDF. An unknown one such as ".tiff" stays part of the name,
    // and the selected format's extension follows it.
    const Case cases[] = {
        {"/d/notes.JPG", SavedImageFormat::png, {"/d/notes.JPG", SavedImageFormat::jpeg}},
        {"/d/ed.jpg", SavedImageFormat::jpeg, {"/d/ed.jpg", SavedImageFormat::jpeg}},
        {"/d/shot.tiff", SavedImageFormat::png, {"/d/shot.tiff.png", SavedImageFormat::png}},
        {"/d/Setup v1.2", SavedImageFormat::jpeg, {"/d/Setup v1.2.jpeg", SavedImageFormat::jpeg}},
        {"/d/shot", SavedImageFormat::pdf, {"/d/shot.pdf", SavedImageFormat::pdf}},
        {"/d/x.Pdf", SavedImageFormat::jpeg, {"/d/x.Pdf", SavedImageFormat::pdf}},
        {"/d/x.jpeg", SavedImageFormat::jpeg, {"/d/x.jpeg", SavedImageFormat::jpeg}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SavedOutputPanel::target(QString::fromUtf8(c.confirmed), c.selected), c.target) << c.confirmed;
    }
}

// Saving over an existing "ed.jpg" replaces it: no "ed.jpeg" is made beside it.
TEST(SavedOutputPanel, SavingOverAJpgReplacesItInsteadOfAddingAJpeg) {
    QTemporaryDir folder;
    platform::MemoryUserDefaults defaults;
    QFile existing(folder.filePath("ed.jpg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    // These bytes are no JPEG, so finding that format afterwards proves that the content was
    // replaced.
    existing.write("old");
    existing.close();
    ASSERT_TRUE(SavedOutputPanel::save(sampleImage(), 2, folder.filePath("ed.jpg"), SavedImageFormat::jpeg, false, defaults));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"ed.jpg"});
    EXPECT_EQ(QImageReader(folder.filePath("ed.jpg")).format(), "jpeg");
}

TEST(SavedOutputPanel, SaveWritesTheTargetAndRemembersTheChoices) {
    struct Case {
        const char* typed;
        SavedImageFormat selected;
        bool oneX;
        const char* written;
        const char* readerFormat;
        QSize size;
    };
    // The rows cover a typed extension that overrules the selection, a bare name saved at 1x, and
    // a PDF. The null reader format marks the PDF row, which is checked by its header and has no
    // size to compare.
    const Case cases[] = {
        {"notes.JPG", SavedImageFormat::png, false, "notes.JPG", "jpeg", {201, 99}},
        {"shot", SavedImageFormat::png, true, "shot.png", "png", {101, 50}},
        {"doc.pdf", SavedImageFormat::png, true, "doc.pdf", nullptr, {}},
    };
    for (const Case& c : cases) {
        // A new folder and new defaults for each row, so nothing left by an earlier row can make a
        // later one pass.
        QTemporaryDir folder;
        platform::MemoryUserDefaults defaults;
        const auto written =
            SavedOutputPanel::save(sampleImage(), 2, folder.filePath(c.typed), c.selected, c.oneX, defaults);
        ASSERT_TRUE(written) << written.error().toStdString();
        EXPECT_EQ(*written, folder.filePath(c.written));
        // Listing the whole folder also shows that no second or temporary file stays behind.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{c.written});
        if (c.readerFormat) {
            QImageReader reader(*written);
            EXPECT_EQ(reader.format(), c.readerFormat);
            EXPECT_EQ(reader.size(), c.size);
        } else {
            QFile pdf(*written);
            ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
            EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));
        }
        // The written path names its own format, so for "doc.pdf" the remembered format must be
        // PDF although PNG was selected.
        const auto target = SavedOutputPanel::target(*written, c.selected);
        EXPECT_EQ(P::lastFolder(defaults), folder.path());
        EXPECT_EQ(P::format(defaults), target.format);
        EXPECT_EQ(P::saveAtOneX(defaults), c.oneX);
    }
}

TEST(SavedOutputPanel, FailedSaveRemembersNothing) {
    QTemporaryDir folder;
    platform::MemoryUserDefaults defaults;

    // A null image fails at encoding, before a file is touched.
    const auto unencodable = SavedOutputPanel::save(QImage(), 1, folder.filePath("a.png"), SavedImageFormat::png,
                                                    true, defaults);
    ASSERT_FALSE(unencodable);
    EXPECT_EQ(unencodable.error(), L("Zentrope could not encode the selected image format."));

    // The folder "missing" was not created, so this save gets through encoding and fails at
    // writing. The reason comes from the writer, so only its presence is checked.
    const auto unwritable = SavedOutputPanel::save(sampleImage(), 1, folder.filePath("missing/a.png"),
                                                   SavedImageFormat::png, true, defaults);
    ASSERT_FALSE(unwritable);
    EXPECT_FALSE(unwritable.error().isEmpty());

    // Neither attempt may leave a file, nor may the second create the folder it lacked.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    for (const QString& key : {P::lastFolderKey, P::formatKey, P::oneXKey}) EXPECT_FALSE(defaults.contains(key));
}

TEST(SavedOutputPanel, InitialFolderIsTheRememberedOneWhileItExists) {
    QTemporaryDir folder;
    platform::MemoryUserDefaults defaults;
    defaults.setValue(P::lastFolderKey, folder.path());
    EXPECT_EQ(SavedOutputPanel::initialFolder(defaults), folder.path());

    defaults.setValue(P::lastFolderKey, folder.filePath("gone"));
    // Which folder this is depends on the machine, so the test asks only for an existing one other
    // than the stored path.
    const QString fallback = SavedOutputPanel::initialFolder(defaults);
    EXPECT_NE(fallback, folder.filePath("gone"));
    EXPECT_TRUE(QFileInfo(fallback).isDir());
}

TEST(SavedOutputPanel, SheetFollowsTheFormatInTheNameAndFilter) {
    QTemporaryDir folder;
    platform::MemoryUserDefaults defaults;
    P::setFormat(SavedImageFormat::jpeg, defaults);
    P::setSaveAtOneX(true, defaults);
    defaults.setValue(P::lastFolderKey, folder.path());

    // There is no parent window to delete the sheet, so the test owns it.
    std::unique_ptr<QFileDialog> sheet(SavedOutputPanel::makeSheet("Zentrope Capture.png", nullptr, defaults));
    auto* accessory = sheet->findChild<SavedOutputAccessoryView*>();
    ASSERT_TRUE(accessory);
    ASSERT_TRUE(nameField(sheet.get()));
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link, which makes the plain texts differ.
    EXPECT_EQ(QDir(sheet->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
    // The name was passed in as ".png" but follows the remembered JPEG format from the start.
    EXPECT_EQ(nameField(sheet.get())->text(), "Zentrope Capture.jpeg");
    EXPECT_EQ(sheet->nameFilters(), QStringList{"JPEG (*.jpeg *.jpg)"});
    EXPECT_TRUE(accessory->oneX());

    // Selecting PDF by its index runs the accessory's callback, which has to change the name and
    // the filter together.
    accessory->formatPopUp()->setCurrentIndex(2);
    EXPECT_EQ(nameField(sheet.get())->text(), "Zentrope Capture.pdf");
    EXPECT_EQ(sheet->nameFilters(), QStringList{"PDF (*.pdf)"});
    EXPECT_FALSE(accessory->oneXButton()->isEnabled());
    EXPECT_TRUE(accessory->oneX());

    accessory->formatPopUp()->setCurrentIndex(1);
    EXPECT_EQ(nameField(sheet.get())->text(), "Zentrope Capture.jpeg");
    EXPECT_TRUE(accessory->oneXButton()->isEnabled());
}

TEST(SavedOutputPanel, ConfirmingFixesTheNameBeforeTheDialogChecksIt) {
    QTemporaryDir folder;
    platform::MemoryUserDefaults defaults;
    defaults.setValue(P::lastFolderKey, folder.path());
    std::unique_ptr<QFileDialog> sheet(SavedOutputPanel::makeSheet("Zentrope Capture.png", nullptr, defaults));

    // The defaults hold no format, so PNG is selected; the typed JPEG extension must still survive
    // confirmation.
    nameField(sheet.get())->setText("notes.JPG");
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own checks still run.
    static_cast<QDialog*>(sheet.get())->accept();
    ASSERT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(QFileInfo(sheet->selectedFiles().value(0)).fileName(), "notes.JPG");
}

class SavedOutputPanelSheet : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = platform::UserDefaults::standard();
        platform::UserDefaults::setStandard(defaults_);
        defaults_->setValue(P::lastFolderKey, folder_.path());
    }
    void TearDown() override { platform::UserDefaults::setStandard(previous_); }

    // begin() returns nothing, so the sheet is looked up among the visible top-level windows; null
    // means that none opened. The flag must outlive the save, because the success callback writes
    // through the pointer.
    QFileDialog* openSheet(bool* succeeded) {
        SavedOutputPanel::begin(sampleImage(), 2, "Zentrope Capture.png", "Zentrope could not save the capture",
                                nullptr, [succeeded] { *succeeded = true; });
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* sheet = qobject_cast<QFileDialog*>(widget); sheet && sheet->isVisible()) return sheet;
        }
        return nullptr;
    }

    QTemporaryDir folder_;
    std::shared_ptr<platform::MemoryUserDefaults> defaults_ = std::make_shared<platform::MemoryUserDefaults>();
    std::shared_ptr<platform::UserDefaults> previous_;
};

TEST_F(SavedOutputPanelSheet, ConfirmedSheetWritesRemembersAndReportsSuccess) {
    bool succeeded = false;
    QFileDialog* sheet = openSheet(&succeeded);
    ASSERT_TRUE(sheet);
    sheet->findChild<SavedOutputAccessoryView*>()->oneXButton()->setChecked(true);
    nameField(sheet)->setText("notes.JPG");
    static_cast<QDialog*>(sheet)->accept();

    // The callback is sent only after save() has returned, so the file and the remembered choices
    // are complete once the flag is set.
    ASSERT_TRUE(testing::waitUntil([&] { return succeeded; }));
    QImageReader reader(folder_.filePath("notes.JPG"));
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(101, 50));
    EXPECT_EQ(P::format(*defaults_), SavedImageFormat::jpeg);
    EXPECT_TRUE(P::saveAtOneX(*defaults_));
}

TEST_F(SavedOutputPanelSheet, CancelledSheetLeavesEverythingAsItWas) {
    bool succeeded = false;
    QFileDialog* sheet = openSheet(&succeeded);
    ASSERT_TRUE(sheet);
    // The format is changed before cancelling, to show that a choice made in the sheet is not
    // stored by itself.
    sheet->findChild<SavedOutputAccessoryView*>()->formatPopUp()->setCurrentIndex(2);
    sheet->reject();
    // Nothing signals that no save took place, so the event loop runs for a while to let a wrongly
    // started one show itself.
    testing::spinEventLoop(std::chrono::milliseconds(200));

    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(QDir(folder_.path()).isEmpty());
    EXPECT_FALSE(defaults_->contains(P::formatKey));
    EXPECT_FALSE(defaults_->contains(P::oneXKey));
    // SetUp() stored this folder, so it is compared with that value instead of being expected
    // absent.
    EXPECT_EQ(defaults_->value(P::lastFolderKey), QVariant(folder_.path()));
}

} // namespace
} // namespace zentrope
