// TForm_MAIN: the program's state and every operation, headless. The map of the system:
// state structs and method declarations are grouped by subsystem, in this order.
// Example: TForm_MAIN form({.Edition = 2, .Language = 0}, platform); form.FormShow();
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/app_state.h"
#include "core/app/build_settings.h"
#include "core/app/clock.h"
#include "core/app/controls.h"
#include "core/app/dialogs.h"
#include "core/app/event_loop.h"
#include "core/app/form_wait.h"
#include "core/app/messages.h"
#include "core/device/device_state.h"
#include "core/window/controls_list.h"
#include "core/window/platform.h"
// ---- link: state headers ----
// ---- device: state headers ----
#include "core/device/device_notifier.h"
// ---- files: state headers ----
#include "core/files/files_state.h"
// ---- catalogue: state headers ----
#include "core/catalogue/catalogue_state.h"
// ---- fs6: state headers ----
#include "core/fs6/fs6_state.h"
// ---- ui: state headers ----
#include "core/ui/ui_state.h"
// ---- station: state headers ----
#include "core/station/station_state.h"

namespace kadexa {

namespace fs6 {
struct KDX6_FILE_OP;
}
namespace link {
class Link;
}
namespace commands {
class CommitObserver;
}
namespace factory {
class RunSeam;
}

// The state of the smaller owners, held behind forward declarations so that a change in
// one rebuilds that owner and its users; each owner folder includes the header it uses.
struct BmwState;
struct PrintTabState;
struct OrderState;
struct AutoUpdateState;
struct DownloadListState;
struct ReadBackState;
struct Fs6InstallState;
struct Gen6SourceState;
struct DeviceDetectState;
class TMyThread;

class TForm_MAIN : public AppState,
                   public DeviceState,
                   public ImageState
    // ---- further state bases: add ", public XxxState" lines here ----
    ,
                   public FilesState  // files
    ,
                   public CatalogueState  // catalogue
    ,
                   public Fs6State  // fs6
    ,
                   public SoftwareListsState  // ui
    ,
                   public StationTabState  // station
{
    // First, so that they outlive every control and port member, as bases did.
    std::unique_ptr<BmwState> bmw_;
    std::unique_ptr<PrintTabState> print_tab_;
    std::unique_ptr<OrderState> orders_;
    std::unique_ptr<AutoUpdateState> auto_update_;
    std::unique_ptr<DownloadListState> download_list_;
    std::unique_ptr<ReadBackState> read_back_;
    std::unique_ptr<Fs6InstallState> fs6_install_;
    std::unique_ptr<Gen6SourceState> gen6_source_;
    std::unique_ptr<DeviceDetectState> detection_;

public:
    TForm_MAIN(BuildSettings build, Platform platform);
    ~TForm_MAIN();
    TForm_MAIN(const TForm_MAIN&) = delete;
    TForm_MAIN& operator=(const TForm_MAIN&) = delete;

    // ---- owners ----
    BmwState& bmw();
    const BmwState& bmw() const;
    PrintTabState& print_tab();
    const PrintTabState& print_tab() const;
    OrderState& orders();
    const OrderState& orders() const;
    AutoUpdateState& auto_update();
    const AutoUpdateState& auto_update() const;
    DownloadListState& download_list();
    const DownloadListState& download_list() const;
    ReadBackState& read_back();
    const ReadBackState& read_back() const;
    Fs6InstallState& fs6_install();
    const Fs6InstallState& fs6_install() const;
    Gen6SourceState& gen6_source();
    const Gen6SourceState& gen6_source() const;
    DeviceDetectState& detection();
    const DeviceDetectState& detection() const;

    const std::uint8_t Edition;
    const std::uint8_t Language;
    unsigned Retry_Count;

    // ---- ports ----
    Clock& clock;
    EventLoop& loop;
    Dialogs& dialogs;
    SerialPort* Comm1;
    const ScreenSize Screen;
    // The serial link over Comm1: its exchange, receive state and traffic log.
    link::Link& link();
    const link::Link& link() const;

private:
    std::unique_ptr<link::Link> link_;

public:
    // The bulk stream of the last sector read, as the link holds it (only the link writes it).
    const std::vector<std::uint8_t>& Bulk_Stream;
    // Watches every commit to the card (the recovery journal); empty: nobody watches.
    std::shared_ptr<commands::CommitObserver> Commit_Observer;
    std::uint64_t Commit_Count = 0;  // commits begun so far: the last job's number

    // ---- controls ----
    Form Main_Window;
#define KADEXA_DECLARE_CONTROL(type, name, kind, parent, ...) type name;
    KADEXA_CONTROLS(KADEXA_DECLARE_CONTROL)
#undef KADEXA_DECLARE_CONTROL
    Timer Timer1{"Timer1"}, Timer2{"Timer2"}, Timer_download{"Timer_download"},
        Timer_download_check{"Timer_download_check"};
    TForm_Wait Form_Wait;

    // Calls visit(name, kind, parent, control) for every control of the list, in order.
    template <class Visit>
    void for_each_control(Visit&& visit) {
#define KADEXA_VISIT_CONTROL(type, name, kind, parent, ...) \
    visit(#name, ControlKind::kind, #parent, static_cast<Control&>(name));
        KADEXA_CONTROLS(KADEXA_VISIT_CONTROL)
#undef KADEXA_VISIT_CONTROL
    }

    // ---- shell: lifecycle ----
    void FormCreate();
    void FormShow();
    // The person closed the window while the loop may still be inside a step: a request the
    // step waits for ends at once, so that FormClose follows without delay.
    void FormCloseQuery();
    void FormClose();
    void Timer1Timer();
    void Timer2Timer();
    void Timer_downloadTimer();
    void Timer_download_checkTimer();
    void PageControl_KDXChange();
    void AutoUpdate_ReArrenge_UI_fitScreenSize();
    void SetPriority(int mode);
    // Writes the account to the settings file, the password sealed (never in the clear).
    bool Save_Settings();

    // ---- shell: messages and reporting ----
    std::string Msg_A(std::size_t n) const {
        return Get_Message(MessageTable::A, n, Language);
    }
    std::string Msg_B(std::size_t n) const {
        return Get_Message(MessageTable::B, n, Language);
    }
    void Memo2_Lines_Add(const std::string& tag, const std::string& text);
    void Button_Debug_Window_SwitchClick();
    void Button_Debug_ClearClick();
    void UI_Device_status(const std::string& text, std::uint32_t colour);
    void UI_Program_ProgressBar_Status(std::int32_t done, std::int32_t total);
    // Start of an operation: phase line and Memo1 get text; the detail line is emptied.
    void Report_Phase(const std::string& text);
    // A failure: "Fault code:" + code on the detail line and in Memo1; code (a fault::k...
    // name) becomes Last_Fault.
    void Report_Fault(std::string_view code);
    // The same in Memo1 only, the detail line keeping its text.
    void Log_Fault(std::string_view code);
    // The end of an operation: the result on the phase line and in Memo1.
    void Report_Result(const std::string& text, bool ok);

    // ---- link: methods ----
    // Frames a length byte and payload with its sum and exchanges it; mode 0 retries until
    // an answer to its command arrives, mode 1 sends once and always succeeds.
    bool Send_Package(const std::uint8_t* packet, int mode, int total_ms, int try_ms);
    // Sends exactly length raw bytes and waits for "Z", "[" or "\" (or a complete pull).
    bool Send_Package_KDX3(const std::uint8_t* bytes, int total_ms, int try_ms, int mode,
                           std::size_t length);
    bool Comm1_WriteCommData(const std::uint8_t* buffer, std::size_t length);
    // True when no port is open any more: closed, hung up, EIO or the device removed.
    bool Comm1_Gone() const;
    // True when an exchange found the port gone since the last write a port took.
    bool Comm1_Lost() const;
    // Runs the loop until a reply is flagged, the port is gone or until_ms; true on a reply.
    bool Wait_For_Reply(std::uint64_t until_ms);
    // Runs the loop for ms, or less when the port goes; a pause between tries.
    void Pause_Link(int ms);
    void Comm1ReceiveData(const std::uint8_t* buffer, std::size_t length);
    void KDX1_2_ReceiveDataParser(const std::uint8_t* buffer, std::size_t length);
    void KDX3_ReceiveDataParser(const std::uint8_t* buffer, std::size_t length);
    void general_ReceiveDataParser(const std::uint8_t* buffer, std::size_t length);
    std::uint8_t Get_Command_Serial_Number();
    bool KDX6_enter_KDX6_CMD_mode();
    void Advance_Busy_Indicator();  // "Please wait" + one more ">" on the detail line
    bool Traffic_Log_Wanted() const;

    // ---- device: methods ----
    // Takes the platform's port list and binds its device notices to the window.
    void Device_Attach(const Platform& platform);
    void WinCallBackOBJ1OsCallBack(const OsMessage& Message);
    // Presence check when connected, else a port scan and the catalogue read; the result is
    // Device_Connected. A card that fails its presence check is looked for again at once.
    bool Function_Detect();
    // Whether a port the last scan found busy or forbidden may be opened now.
    bool Blocked_Port_Freed();
    // The connected card's port went away under an operation (the cable was pulled).
    bool Device_Port_Lost() const;
    bool Function_Device();
    // The ports that answer the identify byte, in listed order, all probed at once (each
    // receives the byte); empty without a way to open further ports.
    std::vector<std::string> Answering_Ports();
    // Detection, then the offer to recover a card whose last write job was cut.
    void Button_detect_deviceClick();
    void Button_BMW_ProgramData_AutoDetectClick() {
        Function_Detect();
    }
    void Button_BMW_Factory_DetectClick() {
        Function_Detect();
    }
    // Ports to probe, in listed order (the last listed is probed first).
    std::vector<std::string> Serial_Port_List();
    void Device_Leave();  // the leave command of the connected generation, at close
    // The card left and its port closed, so that another window may open the port.
    void Device_Release();
    // The wizard's step panels: step alone shown and highlighted.
    void Show_Step(Panel& step);
    bool is_sp3_driver();
    bool change_usb_driver();
    // Sector commands: a read leaves exactly 65536 bytes in Bulk_Stream or empties it.
    [[nodiscard]] bool Function_ReadSector(std::uint32_t sector, bool raw);
    bool Function_ProgramSector(std::uint32_t sector, bool mapping_write, bool system_sector);
    bool KDX1_2_Function_ReadSector(std::uint8_t s);
    bool KDX3_Function_ReadSector(std::uint16_t s);
    bool KDX4_Function_ReadSector(std::uint16_t s, bool raw);
    [[nodiscard]] bool KDX6_Function_ReadSector(std::uint32_t unit, bool system);
    bool KDX1_2_Function_ProgramSector(std::uint8_t s);
    bool KDX3_Function_ProgramSector(std::uint16_t s);
    bool KDX4_Function_ProgramSector(std::uint16_t s, bool mapping_write, bool system_sector);
    bool KDX4_Function_ProgramSector_for_real_address(std::uint16_t s, bool system_sector);
    // mode names what the caller writes; the data source follows from the unit alone.
    bool KDX6_program_sector(std::uint32_t unit, int mode, std::uint32_t source);
    bool KDX6_WriteSystemSpace(std::uint8_t area, std::uint32_t first_sector,
                               std::uint16_t packets);
    // mode 0: a whole chip (value: chip select); mode 1: the sector value (its pair on III-V).
    bool Erase_Flash(int mode, std::uint32_t value);
    // 65536 bytes of stream from position to a generation III-V sector.
    bool WriteBack_Sector(std::uint16_t s, const std::vector<std::uint8_t>& stream,
                          std::size_t position);
    bool Function_Erase();
    void Button_EraseClick();

    // ---- files: methods ----
    // Decodes a .bn file and appends its catalogue to FatData_IN; empty on failure.
    Stream BNtoBIN(const Stream& file);
    // Encodes an image of whole sectors with Device_ID; empty on failure.
    Stream BINtoBN(const Stream& image);
    void MSG_Show_FaultCode_0011();
    // S-record text to a plain image (Image_Sector_Count, Sector_Table); empty on failure.
    Stream HexToBin_Conv(const Stream& file);
    // Pads a binary image to whole sectors in place (Image_Sector_Count, Sector_Table).
    void Bin_Conv(Stream& image);
    void Button_LoadFileClick();
    void Button_Cus_LoadFileClick() {
        Function_Load();
    }
    void Button2Click() {
        Function_Load();
    }
    void Function_Load();
    // Loads one file with the reader of OpenDialog1.filter_index.
    bool Function_LoadFromFile(const std::string& file_name);
    bool KDX6_Function_LoadFromFile(const std::string& file_name);
    // A bundle into FatData_IN (Kind 4); false, silently, when the file is no bundle.
    bool BN2parser(const std::string& file_name);
    // A bundle installed into the generation-6 file system at once, then both tables written;
    // mode 1 makes visible nodes, 0 and 2 hidden ones. False, with a box, for a bad bundle.
    bool Program_BN2(const std::string& file_name, int mode);
    // Deletes every file the "delete_list" entry of the request's bundle lists.
    void BN2_do_delete_list(const fs6::KDX6_FILE_OP& request);
    // Every file of the folder tree written into the file system; their paths.
    std::vector<std::string> GetFilenamesEx(const std::string& folder, const std::string& mask);
    void open_dir();
    // Size in bytes, or -1 when there is no such file.
    static std::int64_t GetFileSize(const std::string& file_name);
    // System_Code_Page, or the default of Language when it is empty.
    std::string Files_Code_Page() const;

    // ---- catalogue: methods ----
    // The reads detection calls on generations I-V. The FAT read fills the catalogue as read
    // and the working catalogue; false when sector 1 delivered nothing. The table read takes
    // the lowest valid copy (or a fresh table); false when the last sector read failed.
    bool Function_Read_MAPPING_TABLE();
    bool Function_ReadFAT();
    // Whether the catalogue last read from the card lists an entry of this name.
    bool Card_Lists(const std::string& name) const;
    // The FAT sector image from FatData_OUT into image at sector 1, its check pair into
    // Sector_Table entry 1; pack (mapped cards) moves the groups to the top of the space.
    void Function_FATRefresh(Stream& image, bool pack);
    // True when the table was programmed (generation IV) or programmed and read back equal.
    bool Function_Write_Mapping_Table();
    bool Function_KDX5_verify_mapping_table();
    void Backup_KDX5_System_file();
    // A generation-VI card without its file system still holds the old layout's mapping
    // table, which the conversion reads: its marker is in MapSector_B (read when the card
    // reports that unit).
    bool KDX6_Old_Layout_Found();
    // Removes the selected OUT items from the card (the Delete button and key).
    void Button_DELClick();
    // The removal on generations I-V: the selected OUT items (all when none is selected) leave
    // the working catalogue after a Yes, the system software excepted; mapped cards release
    // their sectors; edition 2 programs the card at once.
    void function_KDX3_DELETE();
    // True, with the findings in Memo1 and an error box ending in refusal, when the working
    // catalogue has entries past the card or sharing sectors: it is not written back. An
    // unknown catalogue is refused too, after the offer to read the card again; when the
    // re-read succeeds, reread_continues lets the command go on with the new catalogue.
    bool Catalogue_Refused(const std::string& refusal, bool reread_continues = false);
    // Places the loaded item made of the FatData_IN slots in_slots (a row of the IN list,
    // first slot first) in the working catalogue and queues its data; false stops the install
    // loop (not placed), true means placed or skipped by a question or a version check.
    bool Function_FATADD(std::span<const std::uint16_t> in_slots);
    // The card's used sectors read into a Device_SectorCount-sector image; empty when a read
    // failed.
    Stream Function_BACKUP();
    // The compactions of generations I-III: entries moved down into the gaps, or up against
    // the card's end; the new card image (queued data included, Source_Is_Card set), empty
    // on failure with the catalogue and the table unchanged.
    Stream Function_SpaceAscendAdj(const Stream& card_image);
    Stream Function_SpaceDescendAdj(const Stream& card_image);

    // ---- fs6: methods ----
    // The layout numbers from the identified unit count; Device_SectorCount becomes the
    // aligned size.
    void KDX6_Decide_parameters();
    // The reads detection calls on generation VI, and the file-system renewal.
    bool KDX6_Read_alloc_table();
    bool KDX6_Function_ReadFAT();
    bool KDX6_Match_check_free_space();
    // The formatted tables, and the writers of every changed unit of each.
    bool Format_KDX6FS();
    bool KDX6_Initialize_central_directory_table();
    bool KDX6_update_alloc_table();
    bool KDX6_Write_FAT_Central_Directory_Table();
    // The install command's placement of one IN item (its slots, first slot first) in the file
    // system, and the remove command's removal of the selected OUT items; mode "by_all".
    bool KDX6_Function_FATADD(std::span<const std::uint16_t> in_slots);
    void function_KDX6_DELETE(const std::string& mode);
    // Offers the allocation table's rebuild first when the directory is intact and the table
    // disagrees with it; the format only when that is declined or impossible.
    void Button_ReInitializeClick();
    // The allocation table rebuilt from the card's intact directory and written, the tables
    // read again; false (nothing written) when the directory does not give one.
    bool KDX6_Rebuild_alloc_table();
    // Format after the question; the free space check on its own.
    void Button_FormatClick();
    void Button_KDX6_FAT_Match_UATClick();
    // Programs the data units of every file still to be programmed; true when nothing
    // changed. The tables are written by the caller afterwards.
    bool KDX6_Function_Program();
    std::uint32_t KDX6_Function_program_size(std::uint32_t node) const;
    bool Function_ProgramTree(std::uint32_t node);
    void KDX6_DEVICE_UI_program_sector_count();
    // The tree as FatData_CARD and FatData_OUT; its damage shown and logged.
    bool KDX6_Build_FAT_OUT_UI();
    // The allocation table, then the directory table; the directory write's result.
    bool KDX6_Write_Both_Tables();
    std::uint32_t KDX6_Free_Units() const;
    // Reads file node into directory (mode 0 save, 2 print); target_name replaces its name.
    bool KDX6_Read_File_from_CardMemory(std::uint32_t node, const std::string& directory, int mode,
                                        const std::string& target_name);
    // list_name "list_view_print" or "list_view_out": its selected rows read back.
    bool Read_File_function(const std::string& directory, const std::string& target_name,
                            const std::string& list_name, int mode);
    void Button_Read_FileClick();
    // One PC file into the tree (replaced only by a newer one) and programmed.
    bool KDX6_Write_Data(const std::string& directory, const std::string& file_name);

    // ---- ui: methods ----
    // The columns and looks of both software lists and trees, before the edition's layout.
    void Software_Lists_Design();
    // Rebuild the items, the tree and the space texts of a list from its catalogue, keeping
    // the selected folder where it still exists.
    void ItemFAT_OUT();
    void ItemFAT_IN();
    // Fill the list with the rows of the folder selected in the tree.
    void TreeView_FAT_OUTChange();
    void TreeView_FAT_INChange();
    // Rows not on the card yet, and folders holding such, in red bold.
    void ListView_FAT_OUTAdvancedCustomDrawItem();
    // Space figures in 64 KB sectors.
    std::uint32_t Function_TotalUseSpace() const;
    std::uint32_t Function_FreeSpace() const;
    std::uint32_t Function_TotalSelectSpace() const;
    // Installed entries leave FatData_IN, the rest move down; the IN view is rebuilt.
    void Function_FatDelIN();
    // Drops the selected IN items (all when none is selected) without installing them.
    void Button_DeleteINClick();
    // Installs the selected IN items (all when none is selected): the limits and the free
    // space checked, the items placed system software first, and in editions 2 and 4 the card
    // programmed and read again. When nothing is placed (and nothing was queued before),
    // nothing is written.
    void Button_InstallClick();
    // Whether the last install command placed ShowItems_IN[item] (indices as they were then).
    [[nodiscard]] bool Install_Placed(std::size_t item) const;
    void Button_Copy2CardClick() {
        Button_InstallClick();
    }
    void Button1Click() {
        Button_InstallClick();
    }
    // True, after a box for each, when an install of the selection would put more than 50
    // files in one folder.
    bool file_number_limited_check();
    // After a catalogue read, an empty queue: two blank sectors in Card_Image and no sector
    // marked. Queued work since the last read is kept.
    void Start_Fresh_Run();
    // The wizard at its programming step, the load bars at 0.
    void Show_Programming_Step();
    void ListView_FAT_OUTSelectItem();
    void ListView_FAT_INSelectItem();
    void TreeView_FAT_OUTEnter();
    void TreeView_FAT_INEnter();
    void Button_SelectAll_OUTClick();
    void Button_SelectAll_INClick();
    void Button_ClearAll_OUTClick();
    void Button_ClearAll_INClick();
    // On a folder row, opens the folder in the tree; on an item row, nothing.
    void ListView_FAT_OUTDblClick();
    void ListView_FAT_INDblClick();
    // Key: a virtual-key code; the Delete key deletes the selection.
    void ListView_FAT_OUTKeyDown(std::uint16_t Key);
    void ListView_FAT_INKeyDown(std::uint16_t Key);
    // Key: a character; the space bar only beeps.
    void ListView_FAT_OUTKeyPress(std::uint16_t Key);
    // Empties the three list views and three tree views and forgets the software loaded for
    // installation (FatData_IN and Load_Image), which the IN list shows.
    void Clear_Software_Lists();
    // The print tab: the screenshot tree and list rebuilt from the catalogue, the rows of the
    // chosen folder, and deleting the selected pictures (the Delete key also).
    void ItemFAT_PrintScreen();
    void TreeView_FAT_PrintScreenChange();
    void ListView_FAT_PrintScreenKeyDown(std::uint16_t Key);
    void Button_printscreen_deleteClick();
    // The print run: the selected pictures read to the exchange folder, converted and filed
    // under the customer the customer-records program gives; the folder is left empty.
    void Button_printClick();
    void Button_printscreenClick() {
        Button_printClick();
    }
    // One exchange: the request written, the old answer removed, the program run to its end;
    // true when it left an answer.
    bool CRM_Call(const std::string& request);
    // The customer's identifier, or nothing after the error box.
    std::optional<std::string> CRM_Get_Customer();
    bool CRM_Insert_File(const std::string& customer, const std::string& file,
                         const std::string& note);
    void CRM_End(const std::string& customer);
    // path + ".jpg" from the picture at path, which is removed; false after a box.
    bool Raw15_To_Jpeg(const std::string& path);
    bool Raw4_To_Jpeg(const std::string& path);

    // ---- download: methods ----
    void check_is_newest_version();
    void Order_Clean_Count();  // the slot-reset request; every error ignored
    // The order request; the order number, or "Order error" after a report.
    std::string download_step1_order(const std::string& ID, const std::string& password,
                                     const std::string& serial);
    // Step 1 with its record and settings line; true when an order was placed.
    bool new_order(const std::string& serial);
    // Step 2a: the serial's download folder moved to its "bk0" backup, older ones kept.
    void kill_old_software(const std::string& serial);
    // The file-list request: the reply, or "except" after a network error.
    std::string download_get_order_list(const std::string& ID, const std::string& password,
                                        const std::string& order_no);
    // Step 2: a file list makes the record "Downloading"; other replies leave it.
    void download_step2_get_file_list(const std::string& serial, const std::string& order_no);
    // text: the step's prefix ("1."); ok: the request went through.
    void download_UI_network_status(const std::string& text, bool ok);
    void AutoUpdate_input_ID_PSWD();
    // The auto-update station's buttons; the driver is Timer2Timer.
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void CheckBox1Click();
    void Edit3Change();
    static std::string get_http_part(const std::string& text);
    static std::string get_bracket_part(const std::string& text);
    // Step 3: the next file of a "Downloading" record fetched on the download thread, or the
    // record finished; the second argument is not used.
    void download_step3_download_file(const std::string& serial, const std::string& order_no);
    // The grid's columns, widths and rows at start.
    void Download_List_Design();
    void check_download_status();
    void StringGrid1MouseUp(bool left_button, int col, int row);
    // A left click on the cell StringGrid1's click_col and click_row name.
    void StringGrid1Click() {
        StringGrid1MouseUp(true, StringGrid1.click_col, StringGrid1.click_row);
    }
    void StringGrid1MouseMove(int col, int row);
    void StringGrid1DblClick();
    void Label_autoupdate_user_idClick();
    // Loads every .bn file of folder and installs them into the connected cartridge; true
    // only when the install succeeded.
    bool AutoUpdate_program(const std::string& folder, bool show);
    // A run ended "Program OK!": the station's order being programmed, if any, is marked
    // done (state "000", today's date) before the result box is shown.
    void AutoUpdate_Program_Ok();
    // The download thread's end, on the main loop: the thread is forgotten.
    void AThreadTerminate(TMyThread* Sender);

    // ---- bmw: methods ----
    // The status display: 1 detecting, 2 a generation-VI tool seen (text: its serial), 3 none,
    // 4 found, 5 a set about to load (text: the file), 6 writing, 7 finished.
    void BMWProgData_UI(int state, const std::string& text);
    // After each unit of a set: the update bar and the time left on both time labels.
    void BMWProgData_Show_Progress();
    // One data set (relative names: the data directory) installed, mode 0 hidden, 1 visible;
    // false, after a box, when the file is missing, or with "Program Fail!" on the update lines.
    bool BMWProgdata_update(const std::string& file, int mode);
    // The vehicle pictures: only with a tool attached; 6 installs every vehicle in turn.
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    // The software buttons and their hidden twins: without the connection check.
    void Button9Click();
    void Button10Click();
    void Button11Click();
    void Button12Click();
    void Button13Click();
    void Button14Click();
    void Button15Click();
    void Button16Click();
    void Button17Click();
    void Button18Click();
    // Every factory set, then the check bundle visible; the time taken on the factory panel.
    void Button_BMW_Factory_install_allClick();
    // R&D: a chosen bundle installed hidden, then the installed software listed again.
    void Button_RD_BMW_DATAClick();
    // The tool's ".BMWEncodingDatabase\user\History.log" saved in the log folder setting.
    void Button_read_bmwlogClick();

    // ---- factory: methods ----
    // The run of the attached generation: program, then check (I, II) or verify (III).
    // Reads Sector_Table, FatDirty and the catalogue; true when every step succeeded.
    // seam, when given, is told when the data are written and when the catalogue is.
    bool Function_Auto(factory::RunSeam* seam = nullptr);
    // The marked sectors, then (FatDirty) the FAT sector and on mapped cards the table.
    bool Function_Program(factory::RunSeam* seam = nullptr);
    bool Function_Verify();  // every data sector read back equal to its source
    bool Function_Check();   // generations I-II: each marked sector's sums from the card
    // Every sector of Written_Sectors read again and compared with what it was meant to
    // hold; those that differ or cannot be read go to Read_Back_Differs.
    bool Function_ReadBack();
    // The read range to memory and, outside edition 2, to a .BIN file in Program_Dir.
    bool Function_Read();
    // The start-up set for the tool's serial into the reserved area of generations V and VI.
    void write_LOGOClick();
    void Button_ProgramClick();
    void Button_VerifyClick();
    void Button_CHECKClick();
    void Button_AutoClick();
    void Button_ReadClick();
    void UpDown_ReadStartAddrClick();
    void UpDown_ReadStopAddrClick();
    // The Q.C.: self-test STEP1 and STEP2, then the Q.C. image programmed and checked.
    void Button_QCClick();
    void Button_QC_BlankClick();  // STEP1 only
    void Button_QC_LoopClick();   // STEP2 only
    // One self-test step (0 STEP1 blank, 1 STEP2 loop) of generations I-II, III-VI.
    bool KDX1_2_Function_QC(int step);
    bool KDX3_Function_QC(int step);
    void Button3Click();         // blanks the card's catalogue
    void Button_CF_testClick();  // programs the typed sector range twice each

    // ---- station: methods ----
    // The tab's captions and columns, and whether the edition shows it.
    void Station_Tab_Create();
    // A row per port that answers a probe of all ports at once; the window's own card is let go.
    void Button_Station_FindClick();
    // The files every card of the station gets.
    void Button_Station_LoadClick();
    // The files installed on every row, or the selected rows, each card in a window of its own
    // on a thread of its own; the rows follow the copies their threads post.
    void Button_Station_Install_AllClick();
    void Button_Station_Install_SelectedClick();
};

}  // namespace kadexa
