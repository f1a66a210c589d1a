#include "app/ui/fSplash.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>

namespace {

constexpr int kWidth = 577;
constexpr int kHeight = 370;

// A few beats of a clean lead II trace from x0 to x1 around baseline y.
QPainterPath ecgTrace(double x0, double x1, double y, double beatWidth, double amplitude)
{
    QPainterPath p(QPointF(x0, y));
    for (double x = x0; x + beatWidth <= x1 + 0.5; x += beatWidth) {
        const double w = beatWidth;
        p.lineTo(x + w * 0.18, y);
        p.quadTo(x + w * 0.24, y - amplitude * 0.16, x + w * 0.30, y);
        p.lineTo(x + w * 0.38, y);
        p.lineTo(x + w * 0.41, y + amplitude * 0.12);
        p.lineTo(x + w * 0.45, y - amplitude);
        p.lineTo(x + w * 0.49, y + amplitude * 0.28);
        p.lineTo(x + w * 0.52, y);
        p.lineTo(x + w * 0.62, y);
        p.quadTo(x + w * 0.72, y - amplitude * 0.3, x + w * 0.82, y);
        p.lineTo(x + w, y);
    }
    return p;
}

} // namespace

QPixmap splashPicture()
{
    QPixmap pixmap(kWidth, kHeight);
    QPainter g(&pixmap);
    g.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, kWidth, kHeight);
    sky.setColorAt(0.0, QColor(0x0d, 0x2b, 0x45));
    sky.setColorAt(1.0, QColor(0x0f, 0x5e, 0x6e));
    g.fillRect(pixmap.rect(), sky);

    // Monitor paper grid, faint.
    g.setPen(QPen(QColor(255, 255, 255, 18), 1));
    for (int x = 0; x < kWidth; x += 12)
        g.drawLine(x, 0, x, kHeight);
    for (int y = 0; y < kHeight; y += 12)
        g.drawLine(0, y, kWidth, y);
    g.setPen(QPen(QColor(255, 255, 255, 34), 1));
    for (int x = 0; x < kWidth; x += 60)
        g.drawLine(x, 0, x, kHeight);
    for (int y = 0; y < kHeight; y += 60)
        g.drawLine(0, y, kWidth, y);

    // The trace, with a soft glow under it.
    const QPainterPath trace = ecgTrace(-20, kWidth + 20, 250, 150, 80);
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(QColor(0x5c, 0xf2, 0x9b, 60), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.drawPath(trace);
    g.setPen(QPen(QColor(0x7d, 0xff, 0xb2), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.drawPath(trace);

    // A heart mark before the name.
    QPainterPath heart;
    heart.moveTo(60, 92);
    heart.cubicTo(60, 78, 40, 72, 36, 88);
    heart.cubicTo(33, 100, 50, 112, 60, 122);
    heart.cubicTo(70, 112, 87, 100, 84, 88);
    heart.cubicTo(80, 72, 60, 78, 60, 92);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0xe7, 0x4c, 0x3c));
    g.drawPath(heart);

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(40);
    title.setBold(true);
    g.setFont(title);
    g.setPen(Qt::white);
    g.drawText(QRect(100, 68, 460, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Mirovanta Holter 3"));

    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(14);
    g.setFont(small);
    g.setPen(QColor(0xc8, 0xdc, 0xe6));
    g.drawText(QRect(102, 122, 400, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Holter ECG"));
    g.drawText(QRect(24, kHeight - 40, kWidth - 48, 22), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Dalmor"));

    g.setPen(QPen(QColor(255, 255, 255, 90), 1));
    g.setBrush(Qt::NoBrush);
    g.drawRect(QRectF(0.5, 0.5, kWidth - 1, kHeight - 1));
    return pixmap;
}

TFormSplash::TFormSplash()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , Image1(splashPicture())
{
    setObjectName(QStringLiteral("FormSplash"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(kWidth, kHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TFormSplash::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.drawPixmap(rect(), Image1);
}

TSplashScreen::TSplashScreen(int interval) : form(std::make_unique<TFormSplash>())
{
    timer.setSingleShot(true);
    timer.setInterval(interval);
    QObject::connect(&timer, &QTimer::timeout, [this] { close(); });
    timer.start();
    form->show();
    // The loop does not run yet: paint now.
    form->repaint();
}

TSplashScreen::~TSplashScreen()
{
    close();
}

void TSplashScreen::close()
{
    timer.stop();
    form.reset();
}
