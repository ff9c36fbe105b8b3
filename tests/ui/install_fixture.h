// InstallFixture: a detected simulated card (see RunFixture) with software loaded into the IN
// list the way a load leaves it, and helpers to select rows and to read the card's sectors.
// Example: InstallFixture f; auto& form = f.detect_system_card(3, {.Edition = 2});
//          auto data = f.load({{"FORD", 3, "US"}}); form.Button1Click();
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "factory/run_fixture.h"

namespace kadexa::test {

struct LoadedItem {
    LoadedItem(std::string n, std::uint32_t s = 1, std::string f = {}, std::string v = "V1.00")
        : name(std::move(n)), sectors(s), folder(std::move(f)), version(std::move(v)) {}
    std::string name;
    std::uint32_t sectors;
    std::string folder;  // empty: directly under ROOT
    std::string version;
};

class InstallFixture : public RunFixture {
public:
    // Appends the items to FatData_IN with distinct data in Load_Image and rebuilds the IN
    // list; returns each item's sectors, in order.
    std::vector<std::vector<Bytes>> load(const std::vector<LoadedItem>& items) {
        TForm_MAIN& f = *form;
        std::vector<std::vector<Bytes>> data;
        for (const LoadedItem& item : items) {
            const auto source = static_cast<std::uint32_t>(f.Load_Image.size() / 65536);
            std::vector<Bytes> sectors;
            for (std::uint32_t k = 0; k < item.sectors; ++k) {
                sectors.push_back(sector_data(static_cast<std::uint8_t>(++seed_)));
                f.Load_Image.insert(f.Load_Image.end(), sectors.back().begin(),
                                    sectors.back().end());
            }
            data.push_back(sectors);
            const auto slot = static_cast<std::size_t>(++f.FatCount_IN);
            f.FatData_IN[slot] =
                fat_entry(2, item.name, source, item.sectors, item.folder, item.version);
        }
        f.ItemFAT_IN();
        return data;
    }

    // Selects the rows of the list whose captions are given, and only those.
    static void select(ListView& list, const std::vector<std::string>& captions) {
        for (ListItem& row : list.items)
            row.selected =
                std::find(captions.begin(), captions.end(), row.caption) != captions.end();
    }

    // The card's logical sector as stored in its flash.
    Bytes sector(std::uint32_t logical) const {
        const TForm_MAIN& f = *form;
        const std::uint32_t physical =
            is_mapped(f.Device_Generation) ? f.Mapping_Table[logical] : logical;
        return sim->cartridge().flash().read_block(physical);
    }

    // Used slots of the working catalogue by name, in slot order.
    std::vector<std::string> out_names() const {
        std::vector<std::string> names;
        const TForm_MAIN& f = *form;
        for (int s = 1; s <= f.FatHeader_OUT.EntryCount; ++s) {
            const KDX_FatData& e = f.FatData_OUT[static_cast<std::size_t>(s)];
            if (e.Kind != 0) names.push_back(catalogue::fat_text(e.Name));
        }
        return names;
    }

private:
    std::uint8_t seed_ = 100;
};

}  // namespace kadexa::test
