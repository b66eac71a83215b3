/*
 * Turns the result of opening a sealed file into the line the user reads. Success gives an empty
 * text, and the version matters only for a format that is not known.
 */
#include "backup/backupTexts.h"

namespace backup {

std::string OpenFailureText(zumSealedFile::Failure failure, uint16_t version) {
    using zumSealedFile::Failure;
    // Without a default label, a compiler that checks switches over enums can warn when a new
    // failure has no text here.
    switch (failure) {
        case Failure::None:
            return "";
        case Failure::Empty:
            return "The backup file is empty.";
        case Failure::NotOurs:
            return "This is not a Velmora node backup file.";
        case Failure::UnknownVersion:
            return "This backup was made by a newer version of Velmora (format " +
                   std::to_string(version) + "); update Velmora to import it.";
        case Failure::UnsupportedSettings:
            return "The backup file is damaged or uses settings this version of Velmora does not "
                   "know.";
        case Failure::Truncated:
            return "The backup file is incomplete: it ends too early.";
        case Failure::Damaged:
            return "The backup file is damaged.";
        case Failure::WrongPassphrase:
            return "Wrong passphrase.";
        case Failure::CryptoFailure:
            return "The backup could not be decrypted: the crypto library failed.";
    }
    // Reached only by a value that matches none of the cases; the function must still return a
    // text then.
    return "The backup file is damaged.";
}

}  // namespace backup
