#include "shell/startup.h"

#include "engine/paths.h"
#include "model/globals.h"
#include "model/install.h"
#include "model/messages.h"
#include "shell/dialogs.h"
#include "shell/frame.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"
#include "shell/windows.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QKeyEvent>
#include <QStatusBar>
#include <QTranslator>
#include <QUrl>
#include <QVBoxLayout>

#include <clocale>
#include <cstdlib>
#include <string_view>

namespace qv::shell {

namespace fs = std::filesystem;

void registerLevelWindow();
void registerPickers();
void registerSystemDialogs();

namespace {

// What Qt reads to find the system's locale; LANG and LANGUAGE are set,
// the others cleared.
constexpr const char* kLocaleVariables[] = {"LC_ALL",         "LC_NUMERIC", "LC_TIME",  "LC_MONETARY", "LC_MESSAGES",
                                            "LC_MEASUREMENT", "LC_COLLATE", "LANGUAGE", "LANG"};

}  // namespace

ChineseLocale::ChineseLocale()
{
    for (const char* v : kLocaleVariables) {
        const char* was = std::getenv(v);
        saved_.emplace_back(v, was ? std::optional<std::string>(was) : std::nullopt);
        ::unsetenv(v);
    }
    ::setenv("LANGUAGE", "zh_CN", 1);
    ::setenv("LANG", "zh_CN.UTF-8", 1);
}

void ChineseLocale::restore()
{
    QLocale::system();  // read now, while the variables say Chinese
    for (const auto& [name, value] : saved_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::setlocale(LC_ALL, "");
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    restore();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        handleEventError(receiver, *event, e.what());
    } catch (...) {
        handleEventError(receiver, *event, "未知错误");
    }
    return false;
}

fs::path helpFile()
{
    const fs::path chm = engine::helpDir() / "hq.chm";
    if (fs::exists(chm))
        return chm;
    return engine::helpDir() / "index.html";
}

void openHelp()
{
    const fs::path f = helpFile();
    if (!fs::exists(f)) {
        ui::warn("帮助文件 help/index.html 不存在");
        return;
    }
    if (!openUrl(QUrl::fromLocalFile(QString::fromStdString(f.string())).toString().toStdString()))
        ui::inform("系统中没有设置打开帮助文件的浏览器，无法显示帮助。\n帮助文件：" + f.string());
}

namespace {

// Qt's texts that its Chinese catalogue lacks: the kinds of entry in the
// file dialogs.
class MissingTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (!context || !source || std::string_view(context) != "QAbstractFileIconProvider")
            return {};
        static const std::pair<std::string_view, const char*> texts[] = {
            {"Drive", "驱动器"}, {"Folder", "文件夹"}, {"Shortcut", "快捷方式"},
            {"Alias", "替身"},   {"Unknown", "未知"},  {"File", "文件"},
        };
        for (const auto& [from, to] : texts)
            if (from == source)
                return QString::fromUtf8(to);
        return {};
    }
};

}  // namespace

void installTranslations()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Qt's own texts (print, page-setup, file and folder dialogs, the
    // preview's tools) in Chinese; without the file they stay as Qt has them.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));  // dates and sizes in the dialogs
    // Texts the shipped catalogue lacks first: a translator installed later is asked first.
    QCoreApplication::installTranslator(new MissingTexts(qApp));
    auto* qt = new QTranslator(qApp);
    if (qt->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}

namespace {

void setStatusBarShown(bool on)
{
    if (MainWindow* mw = MainWindow::instance())
        mw->statusBar()->setVisible(on);
}

// F1 anywhere in the run opens the help; a window that binds F1 itself
// keeps it (its filter runs first).
class HelpKey : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if ((e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) || !watched->isWidgetType())
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() != Qt::Key_F1 || (ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        if (!ke->isAutoRepeat())
            guard("help", openHelp);
        return true;
    }
};

// The cover: no caption, the cover picture, the emblem and two picture buttons.
QWidget* makeCover(const progs::Args&)
{
    auto* d = new Dialog("tovktjst");
    d->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    d->setBackground("cover.gif");
    d->setFixedSize(480, 320);
    auto* emblem = new QLabel(d);
    emblem->setObjectName(QStringLiteral("emblem"));
    emblem->setPixmap(picture("Harnel标.gif"));
    emblem->setAlignment(Qt::AlignCenter);
    d->body()->addStretch(1);
    d->body()->addWidget(emblem);
    auto* title = new QLabel(MainWindow::caption(), d);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 22pt; font-weight: bold;"));
    d->body()->addWidget(title);
    d->body()->addStretch(1);
    d->addPictureButton("a1.gif", [d] {
        d->leave();
        if (MainWindow* mw = MainWindow::instance())
            mw->clearText();
        windows::open("provsele");
    })->setToolTip(QStringLiteral("进入"));
    d->addPictureButton("a2.gif", [] {
        if (MainWindow* mw = MainWindow::instance())
            mw->clearText();
        windows::open("exit");
    })->setToolTip(QStringLiteral("退出"));
    setStatusBarShown(false);
    return d;
}

QWidget* makeExit(const progs::Args&)
{
    auto* d = new Dialog("exit", "全国Quenvar系统");
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* row = new QHBoxLayout;
    auto* pic = new QLabel(d);
    pic->setPixmap(icon("aa2.ico").pixmap(32, 32));
    row->addWidget(pic);
    row->addWidget(new QLabel(QStringLiteral("退出系统吗？"), d), 1);
    d->body()->addLayout(row);
    d->addButton("确定[Y]", [d] {
        // The run ends here and only here: closing the main window below
        // must not post a second quit for a loop that has already ended.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        d->leave();
        if (QWidget* cover = windows::find("tovktjst"))
            if (auto* c = qobject_cast<Dialog*>(cover))
                c->leave();
        if (MainWindow* mw = MainWindow::instance()) {
            mw->restoreDefaultCaption();
            mw->statusBar()->show();
            mw->menuBar()->clear();
            mw->clearText();
            mw->allowClose();
            mw->close();
        }
        QCoreApplication::exit(0);
    });
    // The caption whole in the title bar, beside the window manager's buttons.
    QFont bold = d->font();
    bold.setBold(true);
    d->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(d->windowTitle()) + 140);
    d->addButton("放弃[N]", [d] {
        d->leave();
        if (MainWindow* mw = MainWindow::instance())
            mw->clearText();
    });
    return d;
}

}  // namespace

void registerShell()
{
    windows::add("tovktjst", makeCover);
    windows::add("exit", makeExit);
    registerLevelWindow();
    registerPickers();
    registerSystemDialogs();
}

void prepare(const fs::path& root, bool realHandlers)
{
    if (realHandlers)
        installMessageHandlers();  // what the start finds is shown in a box
    model::prepareRoot(root);
    registerShell();
    // A damaged settings table is said; the run goes on on the system's printer.
    guard([] { applyPrinterSetting(); });
}

MainWindow* startWindows()
{
    MainWindow* mw = MainWindow::instance();
    if (!mw)
        mw = new MainWindow;
    mw->setRunPicture("aaaa.gif");
    static HelpKey* help = nullptr;
    if (!help) {
        help = new HelpKey(qApp);
        qApp->installEventFilter(help);
    }
    // The whole screen also where no window manager maximises it; the
    // windows centre on it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        mw->setGeometry(screen->availableGeometry());
    mw->showMaximized();
    guard("tovktjst", [] { windows::open("tovktjst"); });
    return mw;
}

bool startOn(const fs::path& root)
{
    try {
        prepare(root, false);
    } catch (const engine::RootBusy& e) {
        ui::warn(e.what());
        return false;
    } catch (const std::exception& e) {
        // Nothing can run without the install root: say why and end.
        ui::show(ui::Message{ui::Icon::Stop, ui::Buttons::Ok, ui::Answer::Ok,
                             std::string("无法准备安装目录：\n") + e.what()});
        return false;
    }
    return true;
}

int run(const std::optional<std::string>& rootArgument)
{
    installMessageHandlers();
    if (!startOn(engine::chooseRoot(rootArgument)))
        return 1;
    installTranslations();
    registerMenu();
    MainWindow* mw = startWindows();
    const int rc = QApplication::exec();
    delete mw;
    return rc;
}

}  // namespace qv::shell
