// CardMapStrip: the card's space as a strip along the bottom of the card's software list, each
// entry or unit chain a coloured run named on hover, free space empty, the catalogue and table
// areas marked, and the writes and moves an install would make drawn in before it runs.
// Example: CardMapStrip::attach(list_widget, form); strip->refresh();
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

namespace kadexa {
class TForm_MAIN;
}

// Declared only: the catalogue headers name fields "slots", which Qt's keywords take over.
namespace kadexa::catalogue {
struct CardMap;
struct MapRun;
}  // namespace kadexa::catalogue

namespace kadexa::gui {

class CardMapStrip final : public QWidget {
    Q_OBJECT

public:
    // Put under list, in the bottom of the place list's layout gives it; null without a list.
    static CardMapStrip* attach(QWidget* list, const TForm_MAIN& form);
    ~CardMapStrip() override;

    // Brings the map up to the form, recomputed only when the catalogue or the loaded
    // software changed.
    void refresh();
    const catalogue::CardMap& map() const { return *map_; }
    // The run under x (widget coordinates), or null.
    const catalogue::MapRun* run_at(int x) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CardMapStrip(QWidget* list, const TForm_MAIN& form);
    void place();

    QWidget* list_;
    QRect shrunk_;  // the list's geometry as this strip last set it
    const TForm_MAIN& form_;
    std::unique_ptr<catalogue::CardMap> map_;
    std::optional<std::uint64_t> shown_;  // a fingerprint of what the map was made from
};

}  // namespace kadexa::gui
