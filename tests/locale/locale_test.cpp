// The program speaks Chinese whatever the environment's locale: started
// under LANG=C.UTF-8, the way the program starts.
#include "shell/startup.h"
#include "support/tempdir.h"
#include "support/waits.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace qv;

TEST(Locale, SystemLocaleIsChineseAndTheEnvironmentStaysTheUsers)
{
    EXPECT_EQ(QLocale::system().name(), QStringLiteral("zh_CN"));
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
    // Programs started later get the user's own locale.
    EXPECT_STREQ(std::getenv("LANG"), "C.UTF-8");
    EXPECT_EQ(std::getenv("LANGUAGE"), nullptr);
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
}

TEST(Locale, TheFileDialogNamesFoldersAndDatesInChinese)
{
    test::TempDir dir;
    std::filesystem::create_directories(dir / "上报");
    test::writeFile(dir / "报告.txt", "x");

    QFileDialog dialog(nullptr, QStringLiteral("选择"), QString::fromStdString(dir.path().string()));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, qv::test::kWaitGuardMs));
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QString folder = QString::fromStdString((dir / "上报").string());
    const QModelIndex at = model->index(folder);
    ASSERT_TRUE(at.isValid());
    // The folder's row: its kind and its date as a Chinese reader writes them.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return model->index(at.row(), 2, at.parent()).data().toString() == QStringLiteral("文件夹"); },
        qv::test::kWaitGuardMs))
        << model->index(at.row(), 2, at.parent()).data().toString().toStdString();
    const QString date = model->index(at.row(), 3, at.parent()).data().toString();
    EXPECT_EQ(date, QLocale(QLocale::Chinese, QLocale::China)
                        .toString(QFileInfo(folder).lastModified(), QLocale::ShortFormat));
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("修改日期"));
    // The dialog's own labels.
    QStringList labels;
    for (auto* l : dialog.findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.join(QLatin1Char('|')).contains(QStringLiteral("文件名"))) << labels.join(QLatin1Char('|')).toStdString();
    dialog.reject();
}

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A server's or a fresh desktop's environment.
    ::unsetenv("LC_ALL");
    ::unsetenv("LANGUAGE");
    ::setenv("LANG", "C.UTF-8", 1);
    shell::Application app(argc, argv);
    shell::installTranslations();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
