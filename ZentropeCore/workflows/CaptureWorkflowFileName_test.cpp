#include "CaptureWorkflowFileName.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

const QDateTime moment(QDate(2025, 1, 3), QTime(14, 5, 9), QTimeZone::utc());

TEST(CaptureWorkflowFileName, RendersTemplates) {
    struct Case {
        QString fileNameTemplate;
        std::int64_t counter;
        QString name;
    };
    const Case cases[] = {
        {"Zentrope {date} at {time}", 1, "Zentrope 2025-01-03 at 14.05.09"},
        {"{mode} {counter}", 7, "Area 007"},
        {"{mode} {counter}", 1234, "Area 1234"},
        {"{mode} {counter}", -3, "Area 000"},
        {"{Date} {date} {date}", 1, "{Date} 2025-01-03 2025-01-03"},
        {"   ", 1, "Zentrope 2025-01-03 at 14.05.09"},
        {"...", 1, "Zentrope 2025-01-03 at 14.05.09"},
        {"a/b:c\\d\ne", 1, "a-b-c-d-e"},
        {". .x", 1, ".x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptureWorkflowFileName::render(c.fileNameTemplate, moment, CaptureWorkflowMode::area, c.counter,
                                                  QTimeZone::utc()),
                  c.name)
            << c.fileNameTemplate.toStdString();
    EXPECT_EQ(CaptureWorkflowFileName::render("{time}", moment, CaptureWorkflowMode::area, 1, QTimeZone("Europe/Berlin")),
              "15.05.09");
    EXPECT_EQ(CaptureWorkflowFileName::sanitised(QString(201, 'a') + " b").size(), 200);
    EXPECT_EQ(CaptureWorkflowFileName::sanitised(QString(199, 'a') + " b"), QString(199, 'a'));
}

TEST(CaptureWorkflowFileName, PicksTheFirstFreeName) {
    QTemporaryDir folder;
    const QString dir = folder.path();
    EXPECT_EQ(CaptureWorkflowFileName::uniqueURL(dir, "Shot", "png"), dir + "/Shot.png");
    QDir(dir).mkdir("Shot.png");
    EXPECT_EQ(CaptureWorkflowFileName::uniqueURL(dir, "Shot", "png"), dir + "/Shot 2.png");
    for (int n = 2; n <= 999; ++n) {
        QFile file(dir + QString("/Shot %1.png").arg(n));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString last = CaptureWorkflowFileName::uniqueURL(dir, "Shot", "png");
    EXPECT_TRUE(last.startsWith(dir + "/Shot ")) << last.toStdString();
    EXPECT_EQ(last.size(), (dir + "/Shot .png").size() + 36);
}

} // namespace
} // namespace zentrope
