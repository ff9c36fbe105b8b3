// BMWProgdata_update and the vehicle commands: one data set from the data directory into the
// scan tool, the pictures and software buttons that pick it, and the factory run of all sets.
#include <filesystem>

#include "core/app/message_ids.h"
#include "core/bmw/bmw_data_sets.h"
#include "core/bmw/bmw_time_left.h"
#include "core/device/generation.h"
#include "core/fs6/fs6_install_state.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr int kHidden = 0, kVisible = 1;

// Relative names are the data directory's files.
std::string data_set_path(const TForm_MAIN& f, const std::string& file) {
    if (std::filesystem::path(file).is_absolute()) return file;
    return f.Program_Dir + file;
}

void installing(TForm_MAIN& f, std::string_view what) {
    f.Panel_BMW_Factory.caption = std::string(bmw::kInstalling) + std::string(what);
    f.loop.pump(0);
}

// Only a generation-VI tool in command mode holds the file system a set goes into; on any
// other device an install would write nothing and still report itself complete.
bool tool_ready(const TForm_MAIN& f) {
    return f.Device_Connected && f.Device_Generation == Generation::KDX6;
}

// A run that stops part way has no time left to show, and the update lines say it failed.
void show_failed(TForm_MAIN& f) {
    f.Label_show_program_time.caption.clear();
    f.bmw_factory_show_program_time.caption.clear();
    f.BMWP_note2.caption = f.BMW_Factory_note2.caption = f.Message_Cache[msg::kProgramFail];
    if (f.Screen.height <= bmw::kSmallScreenHeight) f.Label15.caption = f.BMWP_note2.caption;
}

// A picture's command: only with a tool attached, the screen repainted after.
void vehicle(TForm_MAIN& f, std::string_view file) {
    if (!tool_ready(f)) return;
    installing(f, bmw::base_name(file));
    f.BMWProgdata_update(std::string(file), kHidden);
    f.loop.pump(0);
}

}  // namespace

bool TForm_MAIN::BMWProgdata_update(const std::string& file, int mode) {
    const std::string path = data_set_path(*this, file);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        dialogs.message_box(BoxKind::Information, "Kadexa", file + " not Exist!!!", BoxButtons::Ok);
        return false;
    }
    fs6_install().Bundle_Units_Done = 0;
    BMWProgData_UI(5, file);
    if (Program_BN2(path, mode)) return true;
    show_failed(*this);
    return false;
}

void TForm_MAIN::SpeedButton1Click() {
    vehicle(*this, bmw::kE90);
}
void TForm_MAIN::SpeedButton2Click() {
    vehicle(*this, bmw::kE60);
}
void TForm_MAIN::SpeedButton3Click() {
    vehicle(*this, bmw::kE65);
}
void TForm_MAIN::SpeedButton4Click() {
    vehicle(*this, bmw::kE70);
}
void TForm_MAIN::SpeedButton5Click() {
    vehicle(*this, bmw::kR56);
}

void TForm_MAIN::SpeedButton6Click() {
    if (!tool_ready(*this)) return;
    for (const std::string_view file : bmw::kAllVehicles) {
        installing(*this, bmw::base_name(file));
        BMWProgdata_update(std::string(file), kHidden);
        loop.pump(0);
    }
}

void TForm_MAIN::Button9Click() {
    BMWProgdata_update(std::string(bmw::kE60), kHidden);
}
void TForm_MAIN::Button10Click() {
    BMWProgdata_update(std::string(bmw::kE65), kHidden);
}
void TForm_MAIN::Button11Click() {
    BMWProgdata_update(std::string(bmw::kE70), kHidden);
}
void TForm_MAIN::Button12Click() {
    BMWProgdata_update(std::string(bmw::kE89), kHidden);
}
void TForm_MAIN::Button13Click() {
    BMWProgdata_update(std::string(bmw::kR56), kHidden);
}
void TForm_MAIN::Button14Click() {
    BMWProgdata_update(std::string(bmw::kE65), kHidden);
}
void TForm_MAIN::Button15Click() {
    BMWProgdata_update(std::string(bmw::kE60), kHidden);
}
void TForm_MAIN::Button16Click() {
    BMWProgdata_update(std::string(bmw::kE90), kHidden);
}
void TForm_MAIN::Button17Click() {
    BMWProgdata_update(std::string(bmw::kE70), kHidden);
}
void TForm_MAIN::Button18Click() {
    BMWProgdata_update(std::string(bmw::kR56), kHidden);
}

void TForm_MAIN::Button_BMW_Factory_install_allClick() {
    if (!tool_ready(*this)) return;
    const std::uint64_t start = clock.now_ms();
    for (const std::string_view file : bmw::kFactorySets) {
        installing(*this, bmw::base_name(file));
        BMWProgdata_update(std::string(file), kHidden);
    }
    installing(*this, "BMW_CHECK");
    BMWProgdata_update(std::string(bmw::kFactoryCheck), kVisible);
    Panel_BMW_Factory.caption =
        "全車系燒錄完成time= " + std::to_string((clock.now_ms() - start) / 1000) + " s";
}

}  // namespace kadexa
