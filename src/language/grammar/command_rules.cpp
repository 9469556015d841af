/*
 * Turns parsed command statements into nodes that run later, for the rules that must first choose
 * among functions or overloads, translate words into numbers, or refuse what was written. A rule
 * hands over expressions that lie on `nodes` and heap-allocated words; the words are consumed
 * here, and the expressions are paired with names and unit checks and passed to make_command with
 * the number of slots to take off. That number counts only what the rule pushed, so arguments
 * built here are left out of it. A statement that does not fit becomes a node that reports its
 * message and fails when it is run, so parsing goes on. Group commands and equal-DOF lists also
 * pass through shared globals (`PhyGrpName` and its companions, `dofchain_holder`), which makes
 * the order of setting, copying and clearing them matter.
 */
#include "language/grammar/command_rules.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <vector>

#include "commands/helpers.h"
#include "language/VESKunits.h"
#include "language/failures.h"
#include "language/transcript.h"

namespace {

// Ends the life of a word that came as a heap string: the caller's pointer is dangling afterwards,
// so a word needed twice must be kept in the returned copy. The pointer must not be null.
std::string take(std::string* text)
{
    // The copy comes before the delete, since the text belongs to the string being deleted.
    std::string copy = *text;
    delete text;
    return copy;
}

// Deletes the argument expressions of a rule's `slots` slots, taking them
// off the node registry.
void discard(int slots)
{
    // Works from the top of `nodes`, so the rule's slots must still be the latest entries. It
    // stops early on an empty registry. Pointers the rule still holds to these expressions are
    // dangling afterwards.
    for (int i = 0; i < slots && !nodes.empty(); ++i) {
        delete nodes.back();
        nodes.pop_back();
    }
}

// A statement that the rule refused while it was read (a word without a
// command, settings a command does not take): when it runs it says why and
// counts as failed, as a command refused by its command function does.
class RefusedStatement : public DslAction
{
public:
    // The text is moved in and printed as it stands, so the caller supplies the line ends.
    RefusedStatement(std::string message, bool to_error_stream)
        : message_(std::move(message)), to_error_stream_(to_error_stream)
    {
        name = "refused statement";
    }
    // The members declared here are a string and a flag, so the implicit copy shares neither with
    // the original.
    Expression* clone() const override { return new RefusedStatement(*this); }
    // Reports each time it runs, so a refused statement in a loop body repeats its message. The
    // flush brings the text out before whatever the following statements write.
    void execute() override
    {
        (to_error_stream_ ? std::cerr : std::cout) << message_ << std::flush;
        note_statement_failure();
    }

private:
    std::string message_;
    // False sends the message to standard output, which only the equal-DOF refusal asks for; the
    // other refusals keep the default, standard error.
    bool to_error_stream_;
};

// The value of a refused rule: its `slots` argument expressions serve
// nothing and are deleted, and the statement says `message` when it runs.
Expression* refused(int slots, std::string message, bool to_error_stream = true)
{
    // The slots go first: push_node puts the new node on top of `nodes`, where a later discard
    // would delete it instead of an argument.
    discard(slots);
    return push_node(new RefusedStatement(std::move(message), to_error_stream));
}

// The tags of a group statement's list, in the order written, from its
// values read the last written first. A tag that names no node or element
// is reported and left out. A dry run makes no node or element, so there
// every tag is taken as written: the check would refuse a correct script.
void take_group_tags(const std::string& kind, const std::vector<Quantity>& values, std::vector<int>& items,
                     bool& items_left_out)
{
    // Both results are reset because a held list fills the same members again on every run;
    // without this, tags and the left-out mark of an earlier run would stay.
    items.clear();
    items_left_out = false;
    // Walking backwards restores the written order: for a list written 3 5 7 the values arrive as
    // 7, 5, 3 and the items become 3, 5, 7. Duplicates are kept.
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        // The conversion drops the fraction, so 4.9 becomes tag 4, and the unit of the quantity is
        // not looked at here.
        const int tag = static_cast<int>(it->Getvalue());
        // The dry-run test stands first so that the check, with its report, is not called at all
        // in a dry run. A result of 0 means the tag is accepted.
        if (ZuvDslCallerBase::dry_run || check_physical_group_item(kind, tag) == 0)
            items.push_back(tag);
        else
            items_left_out = true;
    }
}

// Runs a group command after handing it the group it was parsed with. The
// tags of its list were read and checked while the statement was read, or
// are read and checked each time it runs when it holds the list (`list`);
// with a tag left out the statement counts as failed.
class GroupCommand : public DslAction
{
public:
    // Takes ownership of `command` and of `list`. A null `list` means that `items` is final;
    // otherwise `items` is filled again at each run.
    GroupCommand(ZuvDslCallerBase* command, std::string group, std::string kind, std::vector<int> items,
                 bool items_left_out, ValueList* list)
        : command_(command), group_(std::move(group)), kind_(std::move(kind)), items_(std::move(items)),
          items_left_out_(items_left_out), list_(list)
    {
        // The wrapper goes by the wrapped command's name, so whatever reads `name` sees the
        // command and not the wrapper.
        name = command_->name;
    }
    // A member-wise copy would leave two objects deleting the same command and list; clone() makes
    // the deep copy instead.
    GroupCommand(const GroupCommand&) = delete;
    GroupCommand& operator=(const GroupCommand&) = delete;
    ~GroupCommand() override
    {
        // The wrapped command was never pushed on `nodes`, and the list was taken off it, so this
        // destructor is the one place that frees them. Deleting a null list does nothing.
        delete command_;
        delete list_;
    }

    Expression* clone() const override
    {
        // Command and list are cloned so that each object owns its own. Tags already checked are
        // carried over with their left-out mark, so a clone without a list still counts as failed
        // when a tag was dropped. `values_` need not be copied, as it is rebuilt before use.
        return new GroupCommand(static_cast<ZuvDslCallerBase*>(command_->clone()), group_, kind_, items_,
                                items_left_out_, list_ ? static_cast<ValueList*>(list_->clone()) : nullptr);
    }
    void execute() override
    {
        // Reading the elements on every run lets a list that uses variables follow them: in a
        // loop, a list holding i gives tag 1 on the first pass and tag 2 on the next.
        if (list_) {
            values_.clear();
            for (Expression* element : list_->elements())
                values_.push_back(element->value());
            take_group_tags(kind_, values_, items_, items_left_out_);
        }
        // The command function has no parameters, so the group reaches it through these globals.
        // They are set right before the call because other group statements share them; set while
        // parsing, the statements of a block would all see the group of the last one read.
        PhyGrpName = group_;
        PhyGrpType = kind_;
        PhyGrpItems = items_;
        // Asking the command for its value is what runs it; its result becomes the result of this
        // node.
        result = command_->value();
        // Noted after the call: the command still runs with the tags that were accepted, and the
        // statement counts as failed all the same.
        if (items_left_out_)
            note_statement_failure();
    }

private:
    ZuvDslCallerBase* command_;
    std::string group_;
    std::string kind_;
    std::vector<int> items_;
    bool items_left_out_;
    // Null when the tags were read during parsing.
    ValueList* list_;
    // Scratch space for one run, kept as a member so that its storage can be reused.
    std::vector<Quantity> values_;
};

} // namespace

// The number is not pushed on `nodes`, so a rule that uses it must leave it out of its `popped`
// count; make_command keeps it in `command_arguments` like the others.
Expression* unitless_argument(double value)
{
    return new Number(Quantity(value, VESKunits::unitless));
}

// Consumes the DOF word. A caller that also needs the word to choose a unit check has to do that
// first.
Expression* dof_argument(std::string* dof)
{
    return unitless_argument(dof2number(take(dof)));
}

// Only reads the word, unlike dof_argument, so the caller still owns it.
Expression* force_argument(const std::string& force)
{
    return force2number(force);
}

// Consumes the literal. With `blanks_to_underscores`, "my first model" becomes my_first_model;
// only the space character is replaced, so tabs stay.
Expression* text_argument(std::string* literal, bool blanks_to_underscores)
{
    std::string text = unquote(take(literal));
    if (blanks_to_underscores)
        std::replace(text.begin(), text.end(), ' ', '_');
    return new ZuvString(text);
}

// Rotational DOFs also accept a rotation, since their increment is an angle; any other name, known
// or not, demands a length. The comparison is exact, so only the lower-case spellings count as
// rotations.
UnitChecker increment_check_of_dof(const std::string& dof)
{
    if (dof == "rx" || dof == "ry" || dof == "rz")
        return isRotationOrLength;
    return isLength;
}

UnitChecker value_check_of_dof(const std::string& dof)
{
    // dof2signature can give null for a DOF; the fallback makes sure that the signature entry
    // always has a check to call.
    UnitChecker check = dof2signature(dof);
    return check ? check : static_cast<UnitChecker>(isAdimensional);
}

// Both forms share all arguments but the time step. The DOF number is built here, so nine
// arguments go with 8 popped slots, and ten with 9.
Expression* make_imposed_motion_command(Expression* number, Expression* node, std::string* dof, Expression* time_step,
                                        Expression* displacement_scale, Expression* displacement_file,
                                        Expression* velocity_scale, Expression* velocity_file,
                                        Expression* acceleration_scale, Expression* acceleration_file)
{
    // The DOF word is consumed once, ahead of the branch, because either form needs its number.
    const CommandArgument n{number, "number", isAdimensional}, at{node, "node", isAdimensional},
        d{dof_argument(dof), "dof", isAdimensional}, ds{displacement_scale, "displacement_scale_unit", isLength},
        df{displacement_file, "displacement_file", isAdimensional},
        vs{velocity_scale, "velocity_scale_unit", isVelocity}, vf{velocity_file, "velocity_file", isAdimensional},
        as{acceleration_scale, "acceleration_scale_unit", isAcceleration},
        af{acceleration_file, "acceleration_file", isAdimensional};
    // A null time step means the form without one. The cast names the parameter list, which picks
    // the overload and gives make_command the types it deduces from.
    if (time_step == nullptr)
        return make_command(static_cast<int (*)(int, int, int, double, std::string, double, std::string, double,
                                                std::string)>(add_imposed_motion),
                            "add_imposed_motion", {n, at, d, ds, df, vs, vf, as, af}, 8);
    return make_command(static_cast<int (*)(int, int, int, double, double, std::string, double, std::string, double,
                                            std::string)>(add_imposed_motion),
                        "add_imposed_motion", {n, at, d, {time_step, "time_step", isTime}, ds, df, vs, vf, as, af},
                        9);
}

Expression* make_uniform_excitation_command(Expression* number, std::string* dof, Expression* time_step,
                                            Expression* scale_factor, Expression* initial_velocity,
                                            Expression* acceleration_file)
{
    // The list follows the function's parameters, where the DOF comes last although the rule
    // passes it second. Six arguments, of which the DOF number is built here, leave 5 slots to
    // pop.
    return make_command(add_time_history_of_ground_motion_for_uniform_excitation,
                        "add_time_history_of_ground_motion_for_uniform_excitation",
                        {{number, "number", isAdimensional}, {time_step, "time_step", isTime},
                         {scale_factor, "scale_factor", isAcceleration}, {initial_velocity, "initial_velocity", isVelocity},
                         {acceleration_file, "acceleration_file", isAdimensional},
                         {dof_argument(dof), "dof", isAdimensional}},
                        5);
}

// Both functions take the same 13 arguments, so `five_columns` only chooses which one is called.
// The location flag and the damping factor are built here from words, which leaves 11 slots to
// pop.
Expression* make_wave_field_command(bool five_columns, Expression* number, Expression* acceleration_filename,
                                    Expression* unit_of_acceleration, Expression* displacement_filename,
                                    Expression* unit_of_displacement, Expression* add_compensation_time,
                                    Expression* acceleration_depth, std::string* monitoring_location,
                                    Expression* soil_profile_filename, Expression* unit_of_Vs, Expression* unit_rho,
                                    std::string* damping_unit, Expression* unit_thickness)
{
    // The scanner gives only the listed spellings of both words.
    const std::string location = take(monitoring_location);
    // The word becomes a flag, 1 for the outcrop and 0 for within the soil layer, and also
    // supplies the argument's name, so the choice stays readable beside the number.
    const bool outcrop = location == "equivalent_rock_outcropping";
    // The damping unit is passed as a factor: percent gives 0.01, by which 5 becomes 0.05; the
    // other word gives 1.
    const double damping_factor = take(damping_unit) == "percent" ? 0.01 : 1.0;
    // A named list keeps its underlying array alive to the end of the function, so either call
    // below can use it.
    const std::initializer_list<CommandArgument> arguments{
        {number, "number", isAdimensional},
        {acceleration_filename, "acceleration_filename", isAdimensional},
        {unit_of_acceleration, "unit_of_acceleration", isAcceleration},
        {displacement_filename, "displacement_filename", isAdimensional},
        {unit_of_displacement, "unit_of_displacement", isLength},
        {add_compensation_time, "add_compensation_time", isTime},
        {acceleration_depth, "acceleration_depth", isLength},
        {unitless_argument(outcrop ? 1 : 0), outcrop ? "equivalent_rock_outcropping" : "within_soil_layer",
         isAdimensional},
        {soil_profile_filename, "soil_profile_filename", isAdimensional},
        {unit_of_Vs, "unit_of_Vs", isVelocity},
        {unit_rho, "unit_rho", isDensity},
        {unitless_argument(damping_factor), "unit_damp", isAdimensional},
        {unit_thickness, "unit_thickness", isLength}};
    if (five_columns)
        return make_command(add_wave_field_1C, "add_wave_field_1C", arguments, 11);
    return make_command(add_wave_field, "add_wave_field", arguments, 11);
}

// Serves four commands, chosen by wave type (`sv`) and by whether the motion comes from files
// (`signal`). `wave` must hold five expressions without a signal and nine with one, in the order
// in which they are indexed below.
Expression* make_inclined_wave_field_command(bool sv, bool signal, Expression* number, std::string* rotation_axis,
                                             Expression* rotation_angle, std::initializer_list<Expression*> wave,
                                             const InclinedProfileSlots& profile)
{
    // Copied to a vector because an initializer list cannot be indexed.
    const std::vector<Expression*> w(wave);
    const double damping_factor = take(profile.damping_unit) == "percent" ? 0.01 : 1.0;
    const CommandArgument n{number, "number", isAdimensional},
        axis{axis2number(take(rotation_axis)), "anticlockwise_angle_from_axis", isAdimensional},
        angle{rotation_angle, "anticlockwise_angle_from_axis_angle", isAdimensional},
        file{profile.soil_profile_filename, "soil_profile_filename", isAdimensional},
        surface{axis2number(take(profile.soil_surface_axis)), "soil_surface_axis", isAdimensional},
        at{profile.soil_surface_axis_exp, "soil_surface_axis_exp", isLength},
        velocity{profile.unit_of_vs_and_vp, "unit_of_vs_and_vp", isVelocity},
        rho{profile.unit_rho, "unit_rho", isDensity},
        damp{unitless_argument(damping_factor), "unit_damp", isAdimensional},
        thickness{profile.unit_thickness, "unit_thickness", isLength};
    // The 7 are number, rotation angle, profile file, surface position, velocity unit, density
    // unit and thickness unit. Both axes and the damping factor are built here and not counted:
    // without a signal 7 + 5 = 12 slots for 15 arguments, with one 7 + 9 = 16 for 19.
    const int slots = 7 + static_cast<int>(w.size());
    // The two kinds give `w` different meanings, so its entries are named only inside the branch
    // that applies: w[0] is a magnitude here and a file name below.
    if (!signal) {
        const CommandArgument magnitude{w[0], sv ? "sv_incident_magnitude" : "p_incident_magnitude", isArea},
            incident{w[1], sv ? "sv_incident_angle" : "p_incident_angle", isAdimensional},
            frequency{w[2], sv ? "sv_incident_frequency" : "p_incident_frequency", isFrequency},
            step{w[3], "motion_time_step", isTime}, steps{w[4], "No_time_step", isAdimensional};
        if (sv)
            return make_command(add_wave_field_inclined_plane_wave, "add_wave_field_inclined_plane_wave",
                                {n, axis, angle, magnitude, incident, frequency, step, steps, file, surface, at,
                                 velocity, rho, damp, thickness},
                                slots);
        return make_command(add_wave_field_inclined_plane_waveP, "add_wave_field_inclined_plane_waveP",
                            {n, axis, angle, magnitude, incident, frequency, step, steps, file, surface, at, velocity,
                             rho, damp, thickness},
                            slots);
    }
    // From here `w` is read as two files with their units, the angle, the compensation time and
    // the three source coordinates.
    const CommandArgument acceleration{w[0], "acceleration_filename", isAdimensional},
        acceleration_unit{w[1], "unit_of_acceleration", isAcceleration},
        displacement{w[2], "displacement_filename", isAdimensional},
        displacement_unit{w[3], "unit_of_displacement", isLength},
        incident{w[4], sv ? "sv_incident_angle" : "p_incident_angle", isAdimensional},
        compensation{w[5], "add_compensation_time", isTime}, x{w[6], "source_global_x", isLength},
        y{w[7], "source_global_y", isLength}, z{w[8], "source_global_z", isLength};
    if (sv)
        return make_command(add_wave_field_inclined_plane_wave_input_signal,
                            "add_wave_field_inclined_plane_wave_input_signal",
                            {n, axis, angle, acceleration, acceleration_unit, displacement, displacement_unit, incident,
                             compensation, x, y, z, file, surface, at, velocity, rho, damp, thickness},
                            slots);
    return make_command(add_wave_field_inclined_plane_P_wave_input_signal,
                        "add_wave_field_inclined_plane_P_wave_input_signal",
                        {n, axis, angle, acceleration, acceleration_unit, displacement, displacement_unit, incident,
                         compensation, x, y, z, file, surface, at, velocity, rho, damp, thickness},
                        slots);
}

Expression* make_drm_command(Expression* number, Expression* file, Expression* scale_factor)
{
    const char* name = "add_load_pattern_domain_reduction_method_hdf5";
    const CommandArgument n{number, "pattern_number", isAdimensional}, f{file, "hdf5_file", isAdimensional};
    // Without a scale factor the two-parameter overload is called. Every argument comes from a
    // slot, so the popped count equals the argument count.
    if (scale_factor == nullptr)
        return make_command(static_cast<int (*)(int, std::string)>(add_load_pattern_domain_reduction_method_hdf5), name,
                            {n, f}, 2);
    return make_command(static_cast<int (*)(int, std::string, double)>(add_load_pattern_domain_reduction_method_hdf5),
                        name, {n, f, {scale_factor, "scale_factor", isAdimensional}}, 3);
}

// A pattern number selects a command that adds a load; without one a file is generated, of forces
// or of motions as `forces` says. With a pattern number `forces` has no effect. One, two or three
// fields are expected, and any count other than 1 or 2 is handled as three.
Expression* make_drm_wave_field_command(Expression* pattern_number, std::initializer_list<WaveFieldSlot> fields,
                                        std::string* axis, Expression* location, Expression* file,
                                        Expression* scale_factor, bool forces)
{
    const int count = static_cast<int>(fields.size());
    // Holds two entries per field, tag then direction, so field k (from 0) sits at f[2k] and f[2k
    // + 1].
    std::vector<CommandArgument> f;
    int slot = 0;
    for (const WaveFieldSlot& field : fields) {
        ++slot;
        static const char* const tags[4] = {"wave_field_tag", "wave_field1_tag", "wave_field2_tag", "wave_field3_tag"};
        static const char* const directions[4] = {"wave_field_direction", "wave_field1_direction",
                                                  "wave_field2_direction", "wave_field3_direction"};
        // Entry 0 holds the unnumbered names for a lone field. With several fields the position
        // counts from 1, so the second of two is named wave_field2_tag and wave_field2_direction.
        const int name = count == 1 ? 0 : slot;
        f.push_back({field.number, tags[name], isAdimensional});
        f.push_back({dof_argument(field.direction), directions[name], isAdimensional});
    }
    const CommandArgument normal{axis2number(take(axis)), "soil_surface_normal", isAdimensional},
        at{location, "soil_surface_location", isLength}, h5{file, "hdf5_file", isAdimensional};
    // One slot per field number plus location and file; the directions and the normal are built
    // here. Three fields with pattern number and scale factor give 3 + 2 + 1 + 1 = 7 slots for 11
    // arguments.
    const int slots = count + 2 + (pattern_number ? 1 : 0) + (scale_factor ? 1 : 0);
    if (pattern_number != nullptr) {
        const CommandArgument n{pattern_number, "pattern_number", isAdimensional};
        if (count == 1)
            return make_command(add_load_DRM_from_wave_field, "add_load_DRM_from_wave_field", {n, f[0], f[1], normal, at, h5},
                                slots);
        if (count == 2)
            return make_command(add_load_DRM_from_wave_field2, "add_load_DRM_from_wave_field2",
                                {n, f[0], f[1], f[2], f[3], normal, at, h5}, slots);
        // Only the load from three fields passes a scale factor on, through a function of its own
        // name rather than an overload.
        if (scale_factor == nullptr)
            return make_command(add_load_DRM_from_wave_field3, "add_load_DRM_from_wave_field3",
                                {n, f[0], f[1], f[2], f[3], f[4], f[5], normal, at, h5}, slots);
        return make_command(add_load_DRM_from_wave_field3_scale, "add_load_DRM_from_wave_field3_scale",
                            {n, f[0], f[1], f[2], f[3], f[4], f[5], normal, at, h5,
                             {scale_factor, "scale_factor", isAdimensional}},
                            slots);
    }
    if (count == 1)
        return forces ? make_command(generate_DRM_force_file_from_wave_field, "generate_DRM_force_file_from_wave_field",
                                     {f[0], f[1], normal, at, h5}, slots)
                      : make_command(generate_DRM_motion_file_from_wave_field, "generate_DRM_motion_file_from_wave_field",
                                     {f[0], f[1], normal, at, h5}, slots);
    if (count == 2)
        return forces ? make_command(generate_DRM_force_file_from_wave_field2, "generate_DRM_force_file_from_wave_field2",
                                     {f[0], f[1], f[2], f[3], normal, at, h5}, slots)
                      : make_command(generate_DRM_motion_file_from_wave_field2,
                                     "generate_DRM_motion_file_from_wave_field2", {f[0], f[1], f[2], f[3], normal, at, h5},
                                     slots);
    return forces ? make_command(generate_DRM_force_file_from_wave_field3, "generate_DRM_force_file_from_wave_field3",
                                 {f[0], f[1], f[2], f[3], f[4], f[5], normal, at, h5}, slots)
                  : make_command(generate_DRM_motion_file_from_wave_field3, "generate_DRM_motion_file_from_wave_field3",
                                 {f[0], f[1], f[2], f[3], f[4], f[5], normal, at, h5}, slots);
}

void name_transcript_after_model(const std::string& model_name)
{
    // A transcript name that is already set stays, so a later model name does not rename the
    // transcript.
    if (out_cpp_filename.empty())
        set_outcppfile_name(model_name);
}

// Decides when the tags are read: now, into `tags`, or at each run, by leaving the list with the
// command. A null `items` gives a group command with no tags.
Expression* make_group_command(int (*function)(), const char* name, std::string* literal, const char* kind,
                               Expression* items)
{
    const std::string group = unquote(take(literal));
    std::vector<int> tags;
    bool items_left_out = false;
    ValueList* held = nullptr;
    if (items != nullptr) {
        // Taking the list off `nodes` does not delete it, so this function owns it from here on
        // and must either hand it to the GroupCommand or delete it.
        pop_nodes(1);
        auto* list = static_cast<ValueList*>(items);
        if (read_when_run(list)) {
            held = list;
        } else {
            std::vector<Quantity> values;
            for (Expression* element : list->elements()) {
                Quantity value;
                // The returned false needs no branch: the failure is noted, and the whole
                // statement is dropped once it has been read.
                read_while_parsing(element, value);
                values.push_back(value);
            }
            // The tags are checked against the model as it stands while this statement is read,
            // before the statement itself runs.
            take_group_tags(kind, values, tags, items_left_out);
            delete list;
        }
    }
    // Both lists are shared by the rules and may still hold entries of an earlier one; this
    // command has no arguments.
    args.clear();
    signature.clear();
    auto* command = new ZuvDslCaller0<int>(function, args, signature, name);
    // Only the wrapper is pushed. The inner command belongs to it, and an entry of its own on
    // `nodes` would give it a second owner.
    return push_node(new GroupCommand(command, group, kind, std::move(tags), items_left_out, held));
}

// DOFs are numbered in the order of the holder, which is last name first: for ux uy uz written in
// that order, dof1 is uz and dof3 is ux.
Expression* make_equaldof_command(Expression* master, Expression* slave)
{
    static const char* const names[] = {"dof1", "dof2", "dof3", "dof4", "dof5", "dof6", "dof7"};
    // Copying and then clearing the holder moves the Number nodes into this function's care and
    // leaves nothing for the next DOF list to pick up.
    std::vector<Number*> dofs = dofchain_holder;
    dofchain_holder.clear();
    const std::size_t n = dofs.size();
    // Ahead of the switch because its default case reads all seven entries. The numbers are not on
    // `nodes`, so they are deleted here, while refused() removes the master and slave slots.
    if (n < 1 || n > 7) {
        for (Number* dof : dofs)
            delete dof;
        return refused(2, "An equal-DOF constraint ties 1 to 7 DOFs; " + std::to_string(n) +
                              " were given. Nothing is added.\n", false);
    }
    // Pairs a DOF with its position's name; `i` must stay below `n`.
    auto a = [&](std::size_t i) { return CommandArgument{dofs[i], names[i], isAdimensional}; };
    const CommandArgument m{master, "master", isAdimensional}, s{slave, "slave", isAdimensional};
    const char* name = "add_equaldof_to_two_nodes";
    using F3 = int (*)(int, int, int);
    using F4 = int (*)(int, int, int, int);
    using F5 = int (*)(int, int, int, int, int);
    using F6 = int (*)(int, int, int, int, int, int);
    using F7 = int (*)(int, int, int, int, int, int, int);
    using F8 = int (*)(int, int, int, int, int, int, int, int);
    using F9 = int (*)(int, int, int, int, int, int, int, int, int);
    // The overload takes two nodes plus n DOFs, so three DOFs need the five-parameter F5. The
    // default case is n = 7, the one count left after the test above. Two slots are popped
    // whatever n is.
    switch (n) {
        case 1: return make_command(static_cast<F3>(add_equaldof_to_two_nodes), name, {m, s, a(0)}, 2);
        case 2: return make_command(static_cast<F4>(add_equaldof_to_two_nodes), name, {m, s, a(0), a(1)}, 2);
        case 3: return make_command(static_cast<F5>(add_equaldof_to_two_nodes), name, {m, s, a(0), a(1), a(2)}, 2);
        case 4:
            return make_command(static_cast<F6>(add_equaldof_to_two_nodes), name, {m, s, a(0), a(1), a(2), a(3)}, 2);
        case 5:
            return make_command(static_cast<F7>(add_equaldof_to_two_nodes), name,
                                {m, s, a(0), a(1), a(2), a(3), a(4)}, 2);
        case 6:
            return make_command(static_cast<F8>(add_equaldof_to_two_nodes), name,
                                {m, s, a(0), a(1), a(2), a(3), a(4), a(5)}, 2);
        default:
            return make_command(static_cast<F9>(add_equaldof_to_two_nodes), name,
                                {m, s, a(0), a(1), a(2), a(3), a(4), a(5), a(6)}, 2);
    }
}

// `rule` tells which form of the statement was parsed and so how many settings `slots` holds: the
// branches read one for 180, three for 181, four for 182 and six for 183. The algorithm name must
// also fit the form, in exact spelling.
Expression* make_integration_algorithm_command(int rule, std::string* text, std::initializer_list<CommandArgument> slots)
{
    const std::string name = take(text);
    const int popped = static_cast<int>(slots.size());
    // Points into the caller's list, which lives until this call returns.
    const CommandArgument* s = slots.begin();
    // Builds the leading argument that tells the function which algorithm is meant. It is not on
    // `nodes`, so `popped` covers the settings alone.
    auto method = [](int number) { return CommandArgument{unitless_argument(number), "method", isAdimensional}; };
    if (rule == 179 && name == "Forward_Euler")
        return make_command(define_NDMaterialLT_constitutive_integration_algorithm_Forward_Euler,
                            "define_NDMaterialLT_constitutive_integration_algorithm_Forward_Euler", {method(1)},
                            popped);
    if (rule == 180 && name == "Forward_Euler_Subincrement")
        return make_command(define_NDMaterialLT_constitutive_integration_algorithm_Forward_Euler_Subincrement,
                            "define_NDMaterialLT_constitutive_integration_algorithm_Forward_Euler_Subincrement",
                            {method(4), s[0]}, popped);
    // Form 181 serves three algorithms through one function, told apart by this number:
    // Backward_Euler gives 2. Zero marks a name the form does not take, which then falls through
    // to the end.
    const int backward = name == "Forward_Euler" ? 1 : name == "Backward_Euler" ? 2
                       : name == "Forward_Euler_Subincrement" ? 4 : 0;
    if (rule == 181 && backward != 0)
        return make_command(define_NDMaterialLT_constitutive_integration_algorithm_Backward,
                            "define_NDMaterialLT_constitutive_integration_algorithm_Backward",
                            {method(backward), s[0], s[1], s[2]}, popped);
    if (rule == 182 && name == "Backward_Euler_Subincrement")
        return make_command(define_NDMaterialLT_constitutive_integration_algorithm_Backward_Subincrement,
                            "define_NDMaterialLT_constitutive_integration_algorithm_Backward_Subincrement",
                            {method(3), s[0], s[1], s[2], s[3]}, popped);
    if (rule == 183 && name == "Backward_Euler_LineSearch")
        return make_command(define_NDMaterialLT_constitutive_integration_algorithm_Backward_Line_Search,
                            "define_NDMaterialLT_constitutive_integration_algorithm_Backward_Line_Search",
                            {method(5), s[0], s[1], s[2], s[3], s[4], s[5]}, popped);
    // A name this form does not take: the statement fails when it runs and
    // says which statement chooses that algorithm; its settings serve nothing.
    discard(popped);
    // Pops nothing, because the settings were already taken off; a second pop would remove entries
    // of other rules. The form is passed counted from 0, so rule 182 gives 3.
    return make_command(define_NDMaterialLT_constitutive_integration_algorithm_not_taken,
                        "define_NDMaterialLT_constitutive_integration_algorithm_not_taken",
                        {{new ZuvString(name), "algorithm", isAdimensional},
                         {unitless_argument(rule - 179), "form", isAdimensional}},
                        0);
}

// Matches without regard to case: Newton, NEWTON and newton all find the same entry.
Expression* make_algorithm_command(std::string* text)
{
    const std::string name = take(text);
    std::string lower = name;
    // The unsigned char parameter matters, as tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    struct Entry {
        const char* word;
        int (*function)();
        const char* function_name;
    };
    // Words must be in lower case here, since they are compared with the lowered name. Several
    // words may share a function; the command then carries the function's name, not the word
    // written.
    static const Entry table[] = {
        {"with_no_convergence_check", define_algorithm_with_no_convergence_check_for_analysis,
         "define_algorithm_with_no_convergence_check_for_analysis"},
        {"linear_elastic", define_algorithm_with_no_convergence_check_for_analysis,
         "define_algorithm_with_no_convergence_check_for_analysis"},
        {"modified_newton", define_algorithm_modifiednewton_for_analysis, "define_algorithm_modifiednewton_for_analysis"},
        {"newton", define_algorithm_newton_for_analysis, "define_algorithm_newton_for_analysis"},
        {"newtonlinesearch", define_algorithm_newtonlinesearch_for_analysis,
         "define_algorithm_newtonlinesearch_for_analysis"},
        {"newton_with_linesearch", define_algorithm_newtonlinesearch_for_analysis,
         "define_algorithm_newtonlinesearch_for_analysis"},
        {"newtonbisectionlinesearch", define_algorithm_newtonBisectionlinesearch_for_analysis,
         "define_algorithm_newtonBisectionlinesearch_for_analysis"},
        {"bfgs", define_algorithm_BFGS_for_analysis, "define_algorithm_BFGS_for_analysis"},
    };
    for (const Entry& e : table)
        if (lower == e.word)
            return make_command(e.function, e.function_name, {}, 0);
    // Quotes the name as it was written, not its lowered copy. This statement has no expression
    // slots, so there is nothing to discard.
    return refused(0, "Algorithm " + name + " not recognized.\n\n");
}

// Looks up the test by its exact name and the form by `rule`: 185 with verbose level, 186 with
// tolerance and iterations only, 187 with a minimum tolerance. A pair the table does not offer is
// refused with a message worked out from the table, so a new entry there is explained without
// further code.
Expression* make_convergence_test_command(int rule, std::string* text, std::initializer_list<CommandArgument> slots)
{
    const std::string name = take(text);
    const int popped = static_cast<int>(slots.size());
    const CommandArgument* s = slots.begin();
    using Full = int (*)(double, int, int);
    using Short = int (*)(double, int);
    using WithMinimum = int (*)(double, int, double);
    // A null function marks a form the test does not have. `with_minimum` has no name of its own
    // because it is an overload of the short form and is shown under `short_name`.
    struct Entry {
        const char* word;
        Full full;
        const char* full_name;
        Short short_form;
        const char* short_name;
        WithMinimum with_minimum;
    };
    static const Entry table[] = {
        {"Absolute_Norm_Unbalanced_Force", nullptr, nullptr, define_convergence_test_Absolute_Norm_Unbalanced_Force,
         "define_convergence_test_Absolute_Norm_Unbalanced_Force", nullptr},
        {"Absolute_Norm_Displacement_Increment", nullptr, nullptr,
         define_convergence_test_Absolute_Norm_Displacement_Increment,
         "define_convergence_test_Absolute_Norm_Displacement_Increment", nullptr},
        {"Average_Norm_Unbalanced_Force", nullptr, nullptr, define_convergence_test_Average_Norm_Unbalanced_Force,
         "define_convergence_test_Average_Norm_Unbalanced_Force", nullptr},
        {"Average_Norm_Displacement_Increment", nullptr, nullptr,
         define_convergence_test_Average_Norm_Displacement_Increment,
         "define_convergence_test_Average_Norm_Displacement_Increment", nullptr},
        {"Relative_Norm_Unbalanced_Force", nullptr, nullptr,
         static_cast<Short>(define_convergence_test_Relative_Norm_Unbalanced_Force),
         "define_convergence_test_Relative_Norm_Unbalanced_Force",
         static_cast<WithMinimum>(define_convergence_test_Relative_Norm_Unbalanced_Force)},
        {"Relative_Norm_Displacement_Increment", define_convergence_test_RelativeNormdisplacementincrement_for_analysis,
         "define_convergence_test_RelativeNormdisplacementincrement_for_analysis",
         static_cast<Short>(define_convergence_test_Relative_Norm_Displacement_Increment),
         "define_convergence_test_Relative_Norm_Displacement_Increment",
         static_cast<WithMinimum>(define_convergence_test_Relative_Norm_Displacement_Increment)},
        {"Norm_Displacement_Increment", define_convergence_test_normdisplacementincrement_for_analysis,
         "define_convergence_test_normdisplacementincrement_for_analysis", nullptr, nullptr, nullptr},
        {"Norm_Unbalance", define_convergence_test_normunbalance_for_analysis,
         "define_convergence_test_normunbalance_for_analysis", nullptr, nullptr, nullptr},
        {"Energy_Increment", define_convergence_test_energyincrement_for_analysis,
         "define_convergence_test_energyincrement_for_analysis", nullptr, nullptr, nullptr},
        {"Relative_Norm_Unbalance", define_convergence_test_RelativeNormunbalance_for_analysis,
         "define_convergence_test_RelativeNormunbalance_for_analysis", nullptr, nullptr, nullptr},
        {"Relative_Energy_Increment", define_convergence_test_RelativeEnergyincrement_for_analysis,
         "define_convergence_test_RelativeEnergyincrement_for_analysis", nullptr, nullptr, nullptr},
    };
    // The settings of each form, in the order written (rules 185 to 187).
    static const std::vector<std::string> settings[] = {{"tolerance", "maximum_iterations", "verbose_level"},
                                                        {"tolerance", "maximum_iterations"},
                                                        {"tolerance", "minimum_absolute_tolerance",
                                                         "maximum_iterations"}};
    // "a", "a and b", "a, b and c".
    const auto joined = [](const std::vector<std::string>& words) {
        std::string out;
        // A separator goes in front of every word but the first, and the last one gets " and "
        // instead of a comma.
        for (std::size_t i = 0; i < words.size(); ++i)
            out += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
        return out;
    };
    const auto written = [](const std::vector<std::string>& words) {
        std::string out;
        for (const std::string& w : words)
            out += " " + w + " = ...";
        return out;
    };
    // The words of `a` that are not in `b`, in the order of `a`.
    const auto less = [](const std::vector<std::string>& a, const std::vector<std::string>& b) {
        std::vector<std::string> out;
        for (const std::string& w : a)
            if (std::find(b.begin(), b.end(), w) == b.end())
                out.push_back(w);
        return out;
    };
    // Guards the index into `settings`; a rule outside the range counts as giving no settings.
    const bool known_rule = rule >= 185 && rule <= 187;
    const std::vector<std::string> given = known_rule ? settings[rule - 185] : std::vector<std::string>{};
    std::string forms;
    int count = 0;
    // Does two jobs in one pass: it returns the command when the form fits, and otherwise leaves
    // in `forms` and `count` what the test would take, for the refusal below.
    for (const Entry& e : table) {
        if (name != e.word)
            continue;
        // The order must match that of `settings`, since f indexes both: 0 full, 1 short, 2 with
        // minimum.
        const bool takes[] = {e.full != nullptr, e.short_form != nullptr, e.with_minimum != nullptr};
        for (int f = 0; f < 3; ++f)
            if (takes[f]) {
                // What the statement lacks of this form, and what the form
                // does not take.
                const std::vector<std::string> lacking = less(settings[f], given);
                // For Norm_Unbalance under rule 186 the full form lacks verbose_level and `extra`
                // is empty, so the difference reads "the statement lacks verbose_level".
                const std::vector<std::string> extra = less(given, settings[f]);
                std::string difference;
                if (!lacking.empty())
                    difference = "the statement lacks " + joined(lacking);
                if (!extra.empty())
                    difference += (difference.empty() ? "" : ", and ") + std::string("this form takes no ") +
                                  joined(extra);
                forms += (forms.empty() ? "" : " or ") +
                         ("define convergence test " + name + written(settings[f]) + "; (" + difference + ")");
                ++count;
            }
        if (rule == 185 && e.full)
            return make_command(e.full, e.full_name, {s[0], s[1], s[2]}, popped);
        if (rule == 186 && e.short_form)
            return make_command(e.short_form, e.short_name, {s[0], s[1]}, popped);
        // Written: tolerance, minimum absolute tolerance, iterations; passed
        // with the minimum last.
        if (rule == 187 && e.with_minimum)
            return make_command(e.with_minimum, e.short_name, {s[0], s[2], s[1]}, popped);
    }
    // What is wrong, over every form of the test: the settings each form
    // takes that the statement lacks, and those it gives that no form takes.
    std::vector<std::string> lacking_in_all, taken_by_some;
    bool first_form = true;
    // A second pass, reached only when no form fitted, gathers what holds for all forms of the
    // test together.
    for (const Entry& e : table) {
        if (name != e.word)
            continue;
        const bool takes[] = {e.full != nullptr, e.short_form != nullptr, e.with_minimum != nullptr};
        for (int f = 0; f < 3; ++f) {
            if (!takes[f])
                continue;
            const std::vector<std::string> lacking = less(settings[f], given);
            // Kept: what this form lacks too.
            lacking_in_all = first_form ? lacking : less(lacking_in_all, less(lacking_in_all, lacking));
            first_form = false;
            taken_by_some.insert(taken_by_some.end(), settings[f].begin(), settings[f].end());
        }
    }
    // For Relative_Norm_Unbalanced_Force under rule 185, the short form lacks nothing, so no lack
    // is common to all, and verbose_level is left here as the setting that neither form takes.
    const std::vector<std::string> taken_by_none = less(given, taken_by_some);
    std::string wrong;
    if (!lacking_in_all.empty())
        wrong = "the statement lacks " + joined(lacking_in_all) + ", which every form of this test takes";
    if (!taken_by_none.empty())
        wrong += (wrong.empty() ? "the statement gives " : ", and gives ") + joined(taken_by_none) +
                 ", which no form of this test takes";
    if (wrong.empty())
        wrong = "no form of this test takes these settings together (" + joined(given) + ")";
    // The settings are deleted with the refusal, and any test defined earlier is not touched by
    // this statement. `count` only chooses between singular and plural.
    return refused(popped, "Convergence test " + name + ": " + wrong + "; the statement is ignored and defines no test. " +
                               name + " takes " +
                               (count == 1 ? "the form: " : "the forms: ") + forms + "." +
                               " An algorithm that iterates (Newton, Modified_Newton, NewtonLineSearch, BFGS) "
                               "needs a test defined before it.\n\n");
}

Expression* make_solver_command(std::string* text)
{
    // Only the two listed spellings of each solver are accepted; unlike algorithm names, another
    // mix of cases is refused.
    const std::string name = take(text);
    if (name == "ProfileSPD" || name == "profilespd")
        return make_command(define_solver_profilespd_for_analysis, "define_solver_profilespd_for_analysis", {}, 0);
    if (name == "umfpack" || name == "UMFPack")
        return make_command(define_solver_umfpack_for_analysis, "define_solver_umfpack_for_analysis", {}, 0);
    // The refusal takes effect when the statement runs, so a script that names another solver is
    // still parsed to its end.
    return refused(0, "Error: (define solver " + name + ") this build runs in one process and has no solver " + name +
                          " (a solver of parallel builds): " + sequential_solvers_hint() + "\n\n");
}

// Refuses whatever the name is, even one that make_solver_command would accept, because the
// statement asks for a parallel solver. The word is consumed, and there are no slots to discard.
Expression* report_missing_solver_options(std::string* text)
{
    const std::string name = take(text);
    return refused(0, "Error: (define solver Parallel " + name + ") this build runs in one process and has no "
                      "parallel solver: " + sequential_solvers_hint() + "\n\n");
}
