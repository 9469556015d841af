// write_record_fixtures FOLDER
//
// Writes the record fixtures (support/RecordMakers.h) into FOLDER, one file a
// record, named as fixtures/INDEX names them. Run it with the build that is to
// write them, when a change to a record is meant:
//   build/tests/write_record_fixtures tests/restart/fixtures/records
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>

#include "../support/RecordMakers.h"
#include "domain/Serialization_Channel.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: write_record_fixtures FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const restart_fixtures::WrittenRecord& w : restart_fixtures::writtenRecords()) {
        const std::filesystem::path file = folder / std::filesystem::path(w.file()).filename();
        try {
            IntegrationSettings::processDefault() = restart_fixtures::settingsFor(w.kindTag);
            std::unique_ptr<MovableObject> object = w.make();
            Serialization_output_Channel channel(file.string());
            if (object == nullptr || object->sendSelf(0, channel) != 0) {
                std::cerr << "write_record_fixtures: the record of " << w.kindTag.first << " " << w.kindTag.second
                          << " cannot be written\n";
                return 1;
            }
            channel.close();
            if (!channel.good()) {
                std::cerr << "write_record_fixtures: " << file << " cannot be written\n";
                return 1;
            }
        } catch (const std::exception& e) {
            std::cerr << "write_record_fixtures: " << w.kindTag.first << " " << w.kindTag.second << ": " << e.what()
                      << "\n";
            return 1;
        }
        std::cout << "wrote " << file.string() << "\n";
    }
    return 0;
}
