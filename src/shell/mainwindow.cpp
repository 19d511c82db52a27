#include "shell/mainwindow.h"

#include "shell/frame.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QPainter>

namespace qv::shell {

namespace {

MainWindow*& theInstance()
{
    static MainWindow* w = nullptr;
    return w;
}

std::function<void(MainWindow&)>& installer()
{
    static std::function<void(MainWindow&)> f;
    return f;
}

// The central area: the run picture, scaled to the window.
class Canvas : public QWidget {
public:
    explicit Canvas(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("canvas")); }
    void setPicture(const QPixmap& p)
    {
        pixmap_ = p;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (pixmap_.isNull())
            p.fillRect(rect(), QColor(20, 50, 110));
        else
            p.drawPixmap(rect(), pixmap_);
    }

private:
    QPixmap pixmap_;
};

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)
{
    theInstance() = this;
    watchKeyboard();
    showFocusFrames();
    setObjectName(QStringLiteral("main"));
    setWindowTitle(caption());
    setWindowIcon(icon("graph07.ico"));
    canvas_ = new Canvas(this);
    setCentralWidget(canvas_);
    // No menu bar before the level window is confirmed.
    menuBar()->hide();
    setRunPicture("aaaa.gif");
}

MainWindow::~MainWindow()
{
    if (theInstance() == this)
        theInstance() = nullptr;
}

MainWindow* MainWindow::instance()
{
    return theInstance();
}

QString MainWindow::caption()
{
    return QStringLiteral("全国Quenvar系统");
}

void MainWindow::restoreDefaultCaption()
{
    setWindowTitle(QStringLiteral("Quenvar"));
}

void MainWindow::setRunPicture(std::string_view name)
{
    picture_ = std::string(name);
    static_cast<Canvas*>(canvas_)->setPicture(picture(name));
}

void MainWindow::clearText()
{
    canvas_->update();
}

void MainWindow::setMenuInstaller(std::function<void(MainWindow&)> f)
{
    installer() = std::move(f);
}

void MainWindow::installMenu()
{
    menuBar()->clear();
    if (installer())
        installer()(*this);
    menuBar()->show();
    menuInstalled_ = true;
}

void MainWindow::removeMenu()
{
    // The pads stay on the bar; their pull-downs are emptied.
    const auto actions = menuBar()->actions();
    for (QAction* a : actions)
        if (QMenu* m = a->menu())
            m->clear();
    menuInstalled_ = false;
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    if (closable_)
        e->accept();
    else
        e->ignore();
}

}  // namespace qv::shell
