#ifndef VESK_RESTART_RESTARTFILE_H
#define VESK_RESTART_RESTARTFILE_H

// Restart files: the committed state of a model written to a file, and the
// model of a file read back in place of the model in use.
//
// File layout: the head mark, the int32 analysis type, then the Domain's
// record (Domain::sendSelf), then the sections and the checksum of
// RestartTrailer.h. Files without the mark (written before it) are read as
// before, unchecked where they end without a checksum; a file with the mark
// and without its checksum is refused as cut short.
#include <optional>
#include <string>
#include <vector>

#include "restart/RestartTrailer.h"

class Domain;
class FEM_ObjectBroker;

namespace restart {

// The name of the file that save writes now: the model and the stage (those
// of the stage's result file), then the analysis and its committed time or
// load factor, e.g. "dam_s1_at_time_0.4second_RESTART.vesk". Complains when
// the Domain's analysis type is not set.
std::string fileName(const Domain& domain, const std::string& model, const std::string& stage);

// Writes the committed state of the model to fileName(domain, model, stage),
// every load pattern recorded frozen at its present factor (as a new stage
// would leave it); the model in use goes on with its patterns as they were.
// With `runDefect`, the file keeps what the transient run that left the
// state left of its equation of motion (restart_trailer's "RUNDEFCT"), with
// `history` the history its scheme kept of its steps ("SCHEMHIS").
// 0, or -1 after a message when anything failed, and then no file is kept.
int save(Domain& domain, const std::string& model, const std::string& stage,
         const restart_trailer::NodeRows* runDefect = nullptr,
         const restart_trailer::SchemeHistory* history = nullptr);

// Replaces the model in use by the one the file holds, with the acceleration
// fields it keeps. 0, and *modelName (when given) set to the model name the
// file keeps (empty when it has none) and *stagePatterns to the tags of the
// saving stage's load patterns (none when the file is older than that
// record), and *runDefect to what the saving transient run left of its
// equation of motion (none when the file does not keep it), and *history to
// the history its scheme kept of its steps (likewise); or -1 after a
// message: a restart that fails leaves no partly read
// model in use (the model in use stays as it was, or is emptied when the
// Domain refused an object of the file's model), and the outputs as they
// were.
int read(Domain& domain, const std::string& fileName, FEM_ObjectBroker& broker, std::string* modelName = nullptr,
         std::optional<std::vector<int>>* stagePatterns = nullptr,
         std::optional<restart_trailer::NodeRows>* runDefect = nullptr,
         std::optional<restart_trailer::SchemeHistory>* history = nullptr);

}  // namespace restart

#endif
