#include "ui/QuietText.h"

#include <QEvent>
#include <QLabel>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kQuietContrast = 5.0;
// How much lighter than the button colour a style may fill a pane (Fusion's tab page: a fifth
// and a little more).
constexpr int kPaneLightening = 130;

double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor mixed(const QColor& text, const QColor& background, double amount)
{
    return QColor::fromRgbF(float(background.redF() + (text.redF() - background.redF()) * amount),
                            float(background.greenF() + (text.greenF() - background.greenF()) * amount),
                            float(background.blueF() + (text.blueF() - background.blueF()) * amount));
}

// Keeps a quiet label's colour to its palette: the window text it would have, made quiet.
class QuietLabel final : public QObject {
public:
    explicit QuietLabel(QLabel* label) : QObject(label), m_label(label)
    {
        label->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // Once the change has reached every widget: the parent may take it after the label.
        if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) &&
            !m_applying && !m_pending) {
            m_pending = true;
            QMetaObject::invokeMethod(this, [this] {
                m_pending = false;
                apply();
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void apply()
    {
        // The text colour the label would have without ours: its parent's.
        const QWidget* parent = m_label->parentWidget();
        const QPalette from = parent ? parent->palette() : m_label->palette();
        // Only the text colour is the label's own: every other role goes on following the
        // parent's palette.
        QPalette palette;
        bool same = true;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QColor quiet = quietWindowTextColour(from, group);
            palette.setColor(group, QPalette::WindowText, quiet);
            same = same && m_label->palette().color(group, QPalette::WindowText) == quiet;
        }
        if (same)
            return;
        m_applying = true;
        m_label->setPalette(palette);
        m_applying = false;
    }

    QLabel* m_label;
    bool m_applying = false;
    bool m_pending = false;
};

}  // namespace

QColor quietTextColour(const QColor& text, const QColor& background, const QColor& otherBackground)
{
    for (double amount = 0.5; amount < 1.0; amount += 0.02) {
        const QColor quiet = mixed(text, background, amount);
        if (contrast(quiet, background) >= kQuietContrast &&
            (!otherBackground.isValid() || contrast(quiet, otherBackground) >= kQuietContrast))
            return quiet;
    }
    return text;
}

QColor quietWindowTextColour(const QPalette& palette, QPalette::ColorGroup group)
{
    return quietTextColour(palette.color(group, QPalette::WindowText), palette.color(group, QPalette::Window),
                           palette.color(group, QPalette::Button).lighter(kPaneLightening));
}

void useQuietText(QWidget* root)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->property("quietText").toBool())
            new QuietLabel(label);
    }
}
