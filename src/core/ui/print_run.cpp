// The print run: the selected screenshots read into the exchange folder, each converted to a
// JPEG and filed under one customer, then the closing request. However the run ends, the
// pictures it put in the folder are removed again.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/app/atomic_file.h"
#include "core/fs6/fs6_install_state.h"
#include "core/ui/print_crm.h"
#include "core/ui/print_picture.h"
#include "core/ui/print_state.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void remove_file(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// The raw file is used up either way: converted, or refused and dropped.
bool convert(TForm_MAIN& f, const std::string& path,
             ui::JpegResult (*encode)(std::span<const std::uint8_t>)) {
    const ui::JpegResult jpeg = encode(read_bytes(path));
    remove_file(path);
    std::string why = jpeg.fault;
    if (why.empty()) why = write_file_atomically(path + ".jpg", jpeg.bytes);
    if (why.empty()) return true;
    remove_file(path + ".jpg");
    f.dialogs.message_box(BoxKind::Error, "Kadexa",
                          "This picture can not be printed: " +
                              std::filesystem::path(path).filename().string() + " " + why,
                          BoxButtons::Ok);
    return false;
}

// Leaves the exchange folder as a finished run does: none of this run's files in it.
void clear_run_files(TForm_MAIN& f) {
    if (!f.fs6_install().Print_File_List) return;
    for (const std::string& path : *f.fs6_install().Print_File_List) {
        remove_file(path);
        remove_file(path + ".jpg");
    }
    f.fs6_install().Print_File_List.reset();
}

// Converts and files every picture, until a stop is asked; false when a filing failed,
// which ends the run.
bool file_pictures(TForm_MAIN& f, const std::string& customer) {
    const std::vector<std::string> paths = *f.fs6_install().Print_File_List;
    f.ProgressBar6.max = static_cast<int>(paths.size());
    for (const std::string& path : paths) {
        if (f.print_tab().Print_Stop_Asked && f.print_tab().Print_Stop_Asked()) break;
        ++f.ProgressBar6.position;
        f.loop.pump(0);  // the bar is shown before the customer-records program holds the run
        bool converted = false;
        switch (ui::picture_kind(path)) {
            case ui::PictureKind::Raw15:
                converted = f.Raw15_To_Jpeg(path);
                break;
            case ui::PictureKind::Raw4:
                converted = f.Raw4_To_Jpeg(path);
                break;
            case ui::PictureKind::None:
                remove_file(path);
                break;
        }
        if (!converted) continue;
        const bool filed = f.CRM_Insert_File(customer, path + ".jpg", "");
        remove_file(path + ".jpg");
        if (!filed) return false;
        f.print_tab().Print_Filed.push_back(std::filesystem::path(path).filename().string());
    }
    return true;
}

}  // namespace

bool TForm_MAIN::Raw15_To_Jpeg(const std::string& path) {
    return convert(*this, path, &ui::raw15_jpeg);
}

bool TForm_MAIN::Raw4_To_Jpeg(const std::string& path) {
    return convert(*this, path, &ui::raw4_jpeg);
}

void TForm_MAIN::Button_printClick() {
    if (!Device_Connected) return;
    const ui::CrmPlaces places = ui::crm_places(Program_Dir, Settings_List.Value("crm_dir"),
                                                Settings_List.Value("crm_program"));
    fs6_install().Print_File_List.emplace();
    print_tab().Print_Filed.clear();
    ProgressBar6.position = 0;
    if (!Read_File_function(places.exchange, "", "list_view_print", 2) ||
        fs6_install().Print_File_List->empty()) {
        clear_run_files(*this);
        return;
    }
    if (print_tab().Print_Stop_Asked && print_tab().Print_Stop_Asked()) {
        clear_run_files(*this);
        return;
    }
    const std::optional<std::string> customer = CRM_Get_Customer();
    if (!customer) {
        clear_run_files(*this);
        return;
    }
    const bool filed = file_pictures(*this, *customer);
    clear_run_files(*this);
    if (filed) CRM_End(*customer);
}

}  // namespace kadexa
