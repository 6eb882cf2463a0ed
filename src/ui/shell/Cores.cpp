/*
 * Renders a colour as an icon by painting a pixmap and wrapping it in QIcon.
 */
#include "ui/shell/Cores.h"

#include <QPainter>
#include <QPixmap>

namespace tarvo::ui {

QIcon amostraDeCor(const QColor& c) {
    QPixmap pm(16, 16);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.fillRect(2, 2, 12, 12, c);
    return QIcon(pm);
}

} // namespace tarvo::ui
