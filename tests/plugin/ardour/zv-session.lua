-- Run by ardour7-lua (headless Ardour, "None (Dummy)" audio backend) from
-- run-ardour-test.sh.  Two modes:
--
--   record <VST3|LXVST> <session-dir> <session-name> <n-params> <n-programs>
--     Creates a session, puts the instrument on a MIDI track, routes its
--     stereo output into an armed audio track, records a chord played with
--     write_immediate_event, switches programs, changes one parameter and
--     saves the session.
--
--   reload <VST3|LXVST> <session-dir> <session-name> <param-index> <value>
--     Loads the saved session and checks that the instrument came back with
--     the parameter value set before saving.
--
-- Results are printed as "ZV-INFO ..." lines, problems as "ZV-FAIL ..." lines;
-- the last line is "ZV-DONE" when the script ran to its end.  Audio is
-- measured by the shell script (sox) from the captured files.

local mode, fmt, sess_dir, sess_name = arg[1], arg[2], arg[3], arg[4]
local failures = 0

local function info(...)
	local t = {}
	for i = 1, select("#", ...) do t[#t + 1] = tostring(select(i, ...)) end
	print("ZV-INFO " .. table.concat(t, " "))
end

local function fail(msg)
	failures = failures + 1
	print("ZV-FAIL " .. msg)
end

local function sleep_ms(ms) ARDOUR.LuaAPI.usleep(ms * 1000) end

-- Wait (polling) for cond() to become true; gives up after limit_ms of wall time.
local function wait_for(cond, limit_ms)
	local waited = 0
	while not cond() do
		if waited >= limit_ms then return false end
		sleep_ms(5)
		waited = waited + 5
	end
	return true
end

local plugin_type
if fmt == "VST3" then
	plugin_type = ARDOUR.PluginType.VST3
elseif fmt == "LXVST" then
	plugin_type = ARDOUR.PluginType.LXVST
else
	error("unknown plug-in format '" .. tostring(fmt) .. "'")
end

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "cannot select the Dummy backend")

-- The first plug-in of the given type named ZorvanVeltrane on the session's MIDI track.
local function find_instrument()
	for r in Session:get_tracks():iter() do
		local i = 0
		while true do
			local proc = r:nth_plugin(i)
			if proc:isnil() then break end
			local ins = proc:to_insert()
			if ins:type() == plugin_type and ins:plugin(0):name() == "ZorvanVeltrane" then
				return r, proc, ins, ins:plugin(0)
			end
			i = i + 1
		end
	end
	return nil
end

local function param_index(plugin, label)
	for j = 0, plugin:parameter_count() - 1 do
		if plugin:parameter_label(j) == label then return j end
	end
	return nil
end

-- Programs are listed by Ardour as presets with these URIs (VST3 program list /
-- VST2 built-in programs).
local function program_uri(plugin, i)
	if fmt == "VST3" then
		return string.format("VST3-P:%s:%04d", plugin:unique_id(), i)
	end
	return string.format("VST:%s:%04d", plugin:unique_id(), i)
end

if mode == "record" then
	local want_params, want_programs = tonumber(arg[5]), tonumber(arg[6])
	if not create_session(sess_dir, sess_name, 48000) then
		error("create_session failed for " .. sess_dir)
	end
	local sr = Session:nominal_sample_rate()
	info("session", Session:path(), "rate", sr, "block", Session:get_block_size())

	local pinfo = ARDOUR.LuaAPI.new_plugin_info("ZorvanVeltrane", plugin_type)
	if pinfo:isnil() then
		error("Ardour does not know a " .. fmt .. " plug-in named ZorvanVeltrane")
	end
	local midi_in = ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1)
	local audio_out = ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2)
	local tl = Session:new_midi_track(midi_in, audio_out, true, pinfo, nil, nil, 1, "ZV Synth",
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
	if tl:size() ~= 1 then error("new_midi_track did not create a track") end
	local synth = tl:front()

	local _, proc, ins, plugin = find_instrument()
	if not plugin then error("the MIDI track holds no ZorvanVeltrane " .. fmt .. " plug-in") end
	info("plugin", plugin:name(), "maker", plugin:maker(), "unique_id", plugin:unique_id(),
		"instrument", ins:is_instrument())
	if plugin:maker() ~= "Zorvan" then fail("maker is '" .. plugin:maker() .. "', expected 'Zorvan'") end
	if not ins:is_instrument() then fail("Ardour does not treat the plug-in as an instrument") end
	if synth:n_outputs():n_audio() ~= 2 then
		fail("MIDI track has " .. synth:n_outputs():n_audio() .. " audio outputs, expected 2")
	end

	-- Parameters: Ardour lists the plug-in's own parameters plus, for VST3, the
	-- host bypass parameter; program-change parameters are not listed.
	local total, inputs, user = plugin:parameter_count(), 0, 0
	local excluded = {}
	for j = 0, total - 1 do
		if plugin:parameter_is_input(j) then
			inputs = inputs + 1
			local _, pd = plugin:get_parameter_descriptor(j, ARDOUR.ParameterDescriptor())
			if plugin:parameter_label(j) == "Bypass" and pd[2].toggled then
				excluded[#excluded + 1] = plugin:parameter_label(j)
			else
				user = user + 1
			end
		end
	end
	info("parameters: reported", total, "inputs", inputs, "user", user,
		"excluded [" .. table.concat(excluded, ", ") .. "]")
	if user ~= want_params then
		fail(string.format("%d user parameters, expected %d", user, want_params))
	end

	local programs, first_name, last_name = 0, nil, nil
	for i = 0, want_programs + 15 do
		local pr = plugin:preset_by_uri(program_uri(plugin, i))
		if pr and pr.valid then
			programs = programs + 1
			first_name = first_name or pr.label
			last_name = pr.label
		end
	end
	info("programs", programs, "first '" .. tostring(first_name) .. "'", "last '" .. tostring(last_name) .. "'")
	if programs ~= want_programs then
		fail(string.format("%d programs, expected %d", programs, want_programs))
	end

	-- Route: synth track output -> stereo audio track input, armed for recording.
	local capture = Session:new_audio_track(2, 2, nil, 1, "ZV Capture",
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
	synth:input():disconnect_all(nil) -- MIDI comes only from write_immediate_event
	capture:input():disconnect_all(nil)
	for c = 0, 1 do
		local src = synth:output():audio(c):name()
		if capture:input():audio(c):connect(src) ~= 0 then
			error("cannot connect " .. src .. " to the capture track")
		end
	end
	capture:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
	Session:maybe_enable_record(false)
	Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
	if not wait_for(function() return Session:actively_recording() end, 20000) then
		error("transport did not start recording")
	end
	local rec_start = Session:transport_sample()

	local parser = ARDOUR.RawMidiParser()
	local function send(bytes)
		for _, b in ipairs(bytes) do
			if parser:process_byte(b) then
				synth:write_immediate_event(Evoral.EventType.MIDI_EVENT, parser:buffer_size(), parser:midi_buffer())
			end
		end
	end
	-- Positions are taken from the transport, not the wall clock: the capture
	-- holds 0.5 s before the chord, 1 s of chord and 1 s of release.
	local function roll_until(pos)
		if not wait_for(function() return Session:transport_sample() >= pos end, 30000) then
			error("transport stalled at sample " .. Session:transport_sample())
		end
	end
	roll_until(rec_start + sr / 2)
	local chord = { 60, 64, 67 }
	local on_at = Session:transport_sample()
	for _, n in ipairs(chord) do send({ 0x90, n, 100 }) end
	roll_until(on_at + sr)
	local off_at = Session:transport_sample()
	for _, n in ipairs(chord) do send({ 0x80, n, 64 }) end
	roll_until(off_at + sr)
	Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
	if not wait_for(function() return Session:transport_stopped() and not Session:actively_recording() end, 20000) then
		error("transport did not stop")
	end
	-- The capture becomes a region once the butler has finished the take.
	if not wait_for(function() return capture:playlist():region_list():size() > 0 end, 20000) then
		fail("no region was recorded on the capture track")
	end
	info("capture: start", rec_start, "note-on", on_at - rec_start, "note-off", off_at - rec_start,
		"regions", capture:playlist():region_list():size())

	-- Program change through the host: the plug-in's parameters must follow.
	-- (Ardour applies a VST3 program change in the next process cycle, so wait
	-- for cycles rather than read back at once.)
	local function snapshot()
		local t = {}
		for j = 0, plugin:parameter_count() - 1 do t[j] = ARDOUR.LuaAPI.get_processor_param(proc, j) end
		return t
	end
	local function changed_from(a)
		local b, n = snapshot(), 0
		for j = 0, plugin:parameter_count() - 1 do
			if math.abs(a[j] - b[j]) > 1e-6 then n = n + 1 end
		end
		return n
	end
	local function cycles(n)
		if not ARDOUR.LuaAPI.wait_for_process_callback(n, 5000) then error("the engine stopped processing") end
	end
	local before = snapshot()
	local pr = plugin:preset_by_uri(program_uri(plugin, 1))
	if not (pr and pr.valid) then
		fail("program 1 is not listed")
	elseif not plugin:load_preset(pr) then
		fail("loading program 1 '" .. pr.label .. "' failed")
	else
		local n = 0
		for _ = 1, 100 do
			cycles(1)
			n = changed_from(before)
			if n > 0 then break end
		end
		info("loaded program 1 '" .. pr.label .. "':", n, "parameters changed")
		if n == 0 then fail("no parameter changed after loading program 1 '" .. pr.label .. "'") end
		cycles(8)
	end

	-- Back to program 0 before the edit that must survive the reload. Ardour's
	-- VST3 host re-selects the session's last preset before it restores the
	-- plug-in state, and replays the parameter edits that selection reported
	-- after the restore; with program 0 (the one a new instance starts on) the
	-- selection changes nothing, so the reload checks the saved state alone.
	local first = plugin:preset_by_uri(program_uri(plugin, 0))
	if not (first and first.valid and plugin:load_preset(first)) then
		fail("loading program 0 failed")
	end
	cycles(8)

	-- A parameter change that must survive save + reload.
	local idx = param_index(plugin, "Master Volume")
	if not idx then
		fail("no parameter labelled 'Master Volume'")
	else
		local cur = ARDOUR.LuaAPI.get_processor_param(proc, idx)
		-- The plug-in stores parameters as 0..127 steps: use a value on that grid.
		local new = ((cur < 0.5) and 100 or 23) / 127
		ARDOUR.LuaAPI.set_processor_param(proc, idx, new)
		cycles(8)
		local now = ARDOUR.LuaAPI.get_processor_param(proc, idx)
		info("Master Volume", cur, "->", now)
		if math.abs(now - new) > 1e-3 then fail(string.format("Master Volume reads %.6f after setting %.6f", now, new)) end
		print(string.format("ZV-STATE %d %.6f", idx, now))
	end

	local rv = Session:save_state("", false, false, false, false, false)
	if rv ~= 0 then fail("save_state returned " .. tostring(rv)) end
	close_session()

elseif mode == "reload" then
	local idx, want = tonumber(arg[5]), tonumber(arg[6])
	if not load_session(sess_dir, sess_name) then
		error("load_session failed for " .. sess_dir)
	end
	local _, proc, _, plugin = find_instrument()
	if not plugin then
		fail("the reloaded session holds no ZorvanVeltrane " .. fmt .. " plug-in")
	else
		info("reloaded", plugin:name(), "parameters", plugin:parameter_count())
		local got = ARDOUR.LuaAPI.get_processor_param(proc, idx)
		info("parameter", idx, plugin:parameter_label(idx), "=", got, "expected", want)
		if math.abs(got - want) > 1e-3 then
			fail(string.format("parameter %d ('%s') is %.6f after reload, saved as %.6f",
				idx, plugin:parameter_label(idx), got, want))
		end
	end
	close_session()
else
	error("unknown mode '" .. tostring(mode) .. "'")
end

print("ZV-DONE failures=" .. failures)
