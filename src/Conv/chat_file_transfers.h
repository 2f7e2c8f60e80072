// The chat screen's file transfers: downloads of received pictures, voice
// clips, files and long messages, and the uploads of own ones, in the mode
// the login parameter chooses, with their states in the record, the stored
// message and the "file_upload" / "file_download" rows.
//
// The transfers belong to the process, not to a screen: one per message
// id, entered in the lists of running transfers (talkSessionUtil2), going
// on after the screen that started them is gone. Each screen that shows
// records attaches while it lives; every attached screen that shows a
// record follows its transfer and can stop it.
//
// Every state change is written to the store whether or not the record is
// on screen, so a 404 is never lost and no row stays "downloading" after
// its transfer ended. A "file_download" row is made by the first resumable
// start only; a legacy download makes none and changes a row only where
// one exists. Nothing here blocks the main thread: the transfers
// run on threads of their own and token requests on a worker; everything
// else is main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "FileAssistant/transfer/transfer_service.h"
#include "store/records/conv_record.h"

class ChatFileTransfers : public fileassistant::TransferService {
 public:
  // What a screen lends: its shown records and their redrawing.
  using Screen = fileassistant::TransferScreen;

  // Which download a screen's taps, confirmations and retries start.
  enum class DownloadRoad {
    kCurrentMode,  // the chat: legacy or resumable, as the login parameter says
    kResumable,    // the file screens: always the resumable start (a file
                   // comes by the legacy address in the legacy mode)
    kPlain,        // the history: always the legacy download of the whole file,
                   // and the one-request upload when it sends a record again
  };

  // Attaches the screen: it sees every transfer of the records it shows,
  // whichever screen started it.
  explicit ChatFileTransfers(Screen& screen, DownloadRoad road = DownloadRoad::kCurrentMode);
  // The transfers of a file screen (the file picker, the file assistant).
  static std::unique_ptr<fileassistant::TransferService> forFileScreen(Screen& screen);
  // Detaches the screen; what runs goes on (the store follows it).
  ~ChatFileTransfers() override;
  ChatFileTransfers(const ChatFileTransfers&) = delete;
  ChatFileTransfers& operator=(const ChatFileTransfers&) = delete;

  // A tap on a received file that is not present: on mobile data the
  // question first, else the download.
  void onClickFile(int32_t msgId) override;
  void confirmDownload(int32_t msgId) override;
  // A download by the screen's road: the legacy one (whole file, the plain
  // addresses of each kind) or the resumable one.
  void startDownload(int32_t msgId);
  void downloadFile(int32_t msgId);
  void downloadResumeFile(int32_t msgId);
  // The stop control: a running download stops (state 5), a stopped or
  // failed one starts again from its partial file.
  void onClickFileToStop(int32_t msgId) override;

  // Uploads in the current mode: resumable (token, then the rest from the
  // offset the service holds) or the legacy multipart form.
  void startUpload(int32_t msgId);
  void prepareUploadFileWithFileRecord(int32_t msgId);
  void uploadFile(int32_t msgId);
  void stopUpload(int32_t msgId);

  // Whether the record's transfer runs, started from any screen.
  bool isTransferring(int32_t msgId) const override;
  // How far the record's running transfer has come (0 to 1; 0 when none runs).
  double transferFraction(int32_t msgId) const;
  // A freshly loaded record takes over the state of its running transfer.
  void takeOverTransferState(ConvRecord& record) const override;
  // Seconds without data before a transfer gives up (default: the request
  // time-out); tests set it small. It holds for every transfer started
  // after it, from any screen.
  void setTimeoutSeconds(int seconds);

  // The user leaves: every running transfer stops and is stored as
  // stopped, the lists of running transfers empty, and nothing that was
  // under way writes anything after this. Main thread.
  static void stopAllTransfers();
  // Announces an uploaded record in its own conversation and type (a mass
  // record to its receivers); false when it could not go out.
  static bool announceInOwnConversation(const ConvRecord& record);

  class Hub;

 private:
  Screen& screen_;
};
