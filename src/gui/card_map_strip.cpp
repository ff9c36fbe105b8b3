// The core's headers before Qt's: they name fields "slots", a Qt keyword.
// clang-format off
#include "core/window/tform_main.h"
#include "core/ui/card_map_view.h"
#include "gui/card_map_strip.h"
// clang-format on

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <functional>

#include "gui/qt_text.h"

namespace kadexa::gui {
namespace {

using catalogue::MapKind;
using catalogue::MapRun;

constexpr int kHeight = 12;

// Entries take turns through a few hues, so that neighbours differ.
QColor entry_colour(const MapRun& r) {
    static constexpr QRgb kHues[] = {0x4e79a7, 0x59a14f, 0xedc948, 0xb07aa1,
                                     0x76b7b2, 0xff9da7, 0x9c755f, 0xf28e2b};
    const std::uint32_t owner = r.slot ? *r.slot : r.chain.value_or(0);
    return QColor(kHues[owner % std::size(kHues)]);
}

QColor kind_colour(const MapRun& r) {
    switch (r.kind) {
        case MapKind::System:
            return QColor(0x55, 0x55, 0x55);
        case MapKind::Catalogue:
            return QColor(0x00, 0x00, 0x00);
        case MapKind::Table:
            return QColor(0x6a, 0x3d, 0x9a);
        case MapKind::Planned:
            return QColor(0xe1, 0x32, 0x32);
        case MapKind::Moved:
            return QColor(0xff, 0x8c, 0x00);
        case MapKind::Lost:
            return QColor(0xbb, 0xbb, 0xbb);
        case MapKind::Conflict:
            return QColor(0xff, 0x00, 0xff);
        case MapKind::Entry:
            return entry_colour(r);
        case MapKind::Free:
            break;
    }
    return {};
}

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    return (h ^ v) * 0x100000001b3ULL;
}

// What the map is made of: the catalogue (or the generation-6 nodes) and the loaded rows.
std::uint64_t fingerprint(const TForm_MAIN& f) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    h = mix(h, f.Device_Connected);
    h = mix(h, static_cast<std::uint64_t>(f.Device_Generation));
    h = mix(h, f.Device_SectorCount);
    h = mix(h, f.MapSector_B);
    if (f.Device_Generation == Generation::KDX6) {
        const fs6::Tables& t = f.KDX6_Tables;
        h = mix(h, t.N);
        h = mix(h, t.UnitAllocTable.size());
        for (const fs6::KDX6_DirTable& e : t.Dir)
            h = mix(mix(mix(h, e.Attr), e.FirstUnit),
                    (std::uint64_t{e.UnitCount} << 8) | e.DataDirty);
        if (!t.Dir.empty()) h = mix(mix(h, t.root().FreeUnitHead), t.root().FreeUnitCount);
        return h;
    }
    const auto n = static_cast<std::size_t>(
        std::clamp<std::int64_t>(f.FatHeader_OUT.EntryCount, 0, SlotArray<KDX_FatData>::kMaxSlots));
    h = mix(h, n);
    for (std::size_t i = 1; i <= n; ++i) {
        const KDX_FatData& e = f.FatData_OUT[i];
        h = mix(mix(mix(h, e.Kind), e.Start), (std::uint64_t{e.Sectors} << 8) | f.NewMark_OUT[i]);
        h = mix(h, std::hash<std::string>{}(catalogue::fat_text(e.Name) + '\n' +
                                            catalogue::fat_text(e.Version)));
    }
    for (const ListItem& row : f.ListView_FAT_IN.items)
        h = mix(h, std::hash<std::string>{}(row.caption + '\n' + std::to_string(row.data)));
    return h;
}

QString tip_text(const MapRun& r) {
    const std::uint32_t last = r.start + r.sectors - 1;
    QString where = r.sectors == 1 ? QStringLiteral("%1").arg(r.start)
                                   : QStringLiteral("%1-%2").arg(r.start).arg(last);
    QString what = QString::fromUtf8(catalogue::map_kind_text(r.kind));
    if (!r.name.empty()) what += QStringLiteral(": ") + to_qt(r.name);
    return what + QStringLiteral(" (") + where + QStringLiteral(")");
}

}  // namespace

CardMapStrip* CardMapStrip::attach(QWidget* list, const TForm_MAIN& form) {
    if (!list || !list->parentWidget()) return nullptr;
    return new CardMapStrip(list, form);
}

CardMapStrip::CardMapStrip(QWidget* list, const TForm_MAIN& form)
    : QWidget(list->parentWidget()),
      list_(list),
      form_(form),
      map_(std::make_unique<catalogue::CardMap>()) {
    setObjectName(QStringLiteral("CardMap"));
    setMouseTracking(true);
    list->installEventFilter(this);
    place();
    setVisible(list->isVisibleTo(parentWidget()));
    refresh();
}

CardMapStrip::~CardMapStrip() = default;

// The list keeps the place its layout gives it, less the strip's height at the bottom.
void CardMapStrip::place() {
    const QRect given = list_->geometry();
    if (given == shrunk_ || given.height() <= kHeight) return;
    shrunk_ = given.adjusted(0, 0, 0, -kHeight);
    list_->setGeometry(shrunk_);
    setGeometry(given.x(), shrunk_.bottom() + 1, given.width(), kHeight);
}

bool CardMapStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) place();
        if (event->type() == QEvent::Show) show();
        if (event->type() == QEvent::Hide) hide();
    }
    return QWidget::eventFilter(watched, event);
}

void CardMapStrip::refresh() {
    const std::uint64_t now = fingerprint(form_);
    if (shown_ == now) return;
    shown_ = now;
    *map_ = ui::card_map_of(form_);
    update();
}

const catalogue::MapRun* CardMapStrip::run_at(int x) const {
    if (map_->sectors == 0 || width() <= 0 || x < 0 || x >= width()) return nullptr;
    const auto sector =
        static_cast<std::uint32_t>(std::uint64_t{map_->sectors} * static_cast<std::uint64_t>(x) /
                                   static_cast<std::uint64_t>(width()));
    const auto it = std::upper_bound(map_->runs.begin(), map_->runs.end(), sector,
                                     [](std::uint32_t s, const MapRun& r) { return s < r.start; });
    return it == map_->runs.begin() ? nullptr : &*std::prev(it);
}

void CardMapStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    if (map_->sectors == 0) return;
    const double per = static_cast<double>(width()) / map_->sectors;
    for (const MapRun& r : map_->runs) {
        if (r.kind == MapKind::Free) continue;
        // A run too small for a pixel still gets one, so that a catalogue sector shows.
        const int x0 = static_cast<int>(r.start * per);
        const int x1 = std::max(x0 + 1, static_cast<int>((r.start + r.sectors) * per));
        const QRect box(x0, 0, x1 - x0, height());
        p.fillRect(box, kind_colour(r));
        if (r.kind == MapKind::Planned || r.kind == MapKind::Moved)
            p.fillRect(box, QBrush(Qt::white, Qt::BDiagPattern));
    }
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool CardMapStrip::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const MapRun* r = run_at(help->pos().x()))
            QToolTip::showText(help->globalPos(), tip_text(*r), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

}  // namespace kadexa::gui
