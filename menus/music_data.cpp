/*
 * Holds the game's music and sound effects as song texts and turns them into audio through
 * eng::synth. The table kSounds ties a name to its text, and the functions after it look names up
 * there with find. Sound leaves in two ways: rendered whole into a Pcm, or opened as a Stream that
 * takes the song and its raw peak. That peak comes from kTrackPeaks if the text still has the hash
 * stored there, and is otherwise measured on the spot. Unknown names give an empty, false, null or
 * negative result and raise no error.
 */
#include "menus/music_data.h"

#include <future>

#include "engine/log.h"

namespace grimbeak {
namespace {

// The menu: bright and bouncy in C major. Intro (2 bars), A (8), B (8), a tag (2) that
// turns back round to the intro.
constexpr std::string_view kMenu = R"song(
tempo 132
loop
peak -3
echo 0.75 0.28
inst lead  wave=pulse pw=0.25 a=0.004 d=0.12 s=0.55 r=0.09 gate=0.85 vib=5.5,0.12,0.18 cut=7000 vol=0.42 pan=-0.1 echo=0.22
inst ctr   wave=tri a=0.02 d=0.3 s=0.7 r=0.2 vib=5,0.08,0.3 vol=0.36 pan=0.35 echo=0.15
inst stab  wave=pulse pw=0.5 a=0.002 d=0.09 s=0.25 r=0.05 gate=0.6 cut=3200 vol=0.22 pan=0.3
inst arp   wave=pulse pw=0.125 a=0.002 d=0.2 s=0.45 r=0.06 arp=0.038 cut=5000 vol=0.2 pan=-0.35 echo=0.25
inst bass  wave=tri a=0.003 d=0.1 s=0.8 r=0.04 gate=0.8 vol=0.45
inst kick  drum=kick vol=0.8
inst snare drum=snare vol=0.6 pan=0.05
inst hat   drum=hat vol=0.5 pan=0.25
inst ohat  drum=ohat vol=0.35 pan=-0.25
inst crash drum=crash vol=0.5 pan=-0.2

# melody
@A: L8 E5 G5 C6:4 G5 E5 G5:4 | A5 G5 E5 C5 D5:4 E5:4 | F5 A5 C6 A5 G5 F5 E5 D5 | E5 D5 B4 G4 r G4 A4 B4 |
@A: C5 E5 G5 C6 r C6 B5 C6 | A5:4 E5 A5 G5 E5 C5:4 | F5 E5 D5 C5 B4 C5 D5 B4 | C5:4 r G4 C5:4 r:4 |
@B: A5:4. G5:8 F5:4 A5:4 | B5:4. A5:8 G5:4 D5:4 | B5:4 G5:8 E5:8 G5:4 B5:4 | C6:2 A5:4 E5:4 |
@B: L8 F5 G5 A5 C6 D6:4 C6:4 | B5 A5 G5 B5 D6:4 B5:4 | A5 F5 D5 F5 A5:4 D6:4 | B5:4 G5 F5 D5:4 G4:4 |
lead: r:1 | r:2 L8 G4 A4 B4 D5 | $A $B
lead: L8 r:4 A5 G5 F5 E5 D5 C5 | B4 D5 G5 B5 D6:4 r:4 |

# counter-melody on the triangle, from the second half of A
@ctrA: E4:2 G4:2 | E4:2 C4:2 | A4:4 F4:4 G4:4 B4:4 | C5:2 G4:4 r:4 |
@ctrB: C5:2 A4:2 | D5:2 B4:2 | E5:2 B4:2 | E5:2 C5:2 | A4:2 C5:2 | B4:2 D5:2 | F5:2 D5:2 | F5:2 D5:2 |
ctr: (r:1 |)*6 $ctrA $ctrB A4:2 C5:2 | B4:2 D5:2 |

# off-beat chords in A, arpeggios elsewhere
@sC:  L8 (r [E4 G4 C5])*4
@sAm: L8 (r [E4 A4 C5])*4
@sF:  L8 (r [F4 A4 C5])*4
@sG:  L8 (r [D4 G4 B4])*4
@sFG: L8 (r [F4 A4 C5])*2 (r [D4 G4 B4])*2
stab: (r:1 |)*2 $sC | $sAm | $sF | $sG | $sC | $sAm | $sFG | $sC | (r:1 |)*10
arp: {C4 E4 G4}:1 | {B3 D4 G4}:1 | (r:1 |)*8
arp: {F4 A4 C5}:1 | {G4 B4 D5}:1 | {E4 G4 B4}:1 | {A4 C5 E5}:1 | {F4 A4 C5}:1 | {G4 B4 D5}:1 | {D4 F4 A4}:1 | {G4 B4 D5 F5}:1 |
arp: {F4 A4 C5}:1 | {G4 B4 D5 F5}:1 |

# bouncing octave bass
@bo: L8 C3 C4 G3 C4 C3 C4 G3 C4
@bh: L8 C3 C4 G3 C4
bass: t0 $bo | t-5 $bo |
bass: t0 $bo | t-3 $bo | t-7 $bo | t-5 $bo | t0 $bo | t-3 $bo | t-7 $bh t-5 $bh | t0 $bo |
bass: t-7 $bo | t-5 $bo | t-8 $bo | t-3 $bo | t-7 $bo | t-5 $bo | t-10 $bo | t-5 $bo |
bass: t-7 $bo | t0 L8 G2 G3 D3 G3 G2 A2 B2 D3 |

# drums
kick:  (L16 x.......x.x..... |)*20
snare: r:1 | L16 ....x...x.x.xxxx | (L16 ....x.......x... |)*7 L16 ....x.......xxXX |
snare: (L16 ....x.......x... |)*7 L16 ....x...x.x.xxXX | L16 ....x.......x... | L16 ....x...x.xxXXXX |
hat:   (L16 x.X.x.X.x.X.x.X. |)*20
ohat:  (r:1 |)*10 (L16 ..............x. |)*8 (r:1 |)*2
crash: (r:1 |)*2 x:1 | (r:1 |)*7 x:1 | (r:1 |)*9
)song";

// The matches: driving A minor at 150 bpm. Intro (4), A (8), B (8).
constexpr std::string_view kGame = R"song(
tempo 150
loop
peak -3
echo 0.5 0.25
inst lead  wave=pulse pw=0.25 pwm=0.5,0.08 a=0.003 d=0.08 s=0.5 r=0.06 gate=0.7 vib=6,0.15,0.15 cut=8000 vol=0.42 pan=-0.1 echo=0.2
inst ctr   wave=pulse pw=0.125 a=0.002 d=0.08 s=0.4 r=0.04 gate=0.6 cut=4500 vol=0.24 pan=0.4 echo=0.25
inst stab  wave=saw a=0.002 d=0.12 s=0.15 r=0.05 gate=0.5 cut=2600 vol=0.22 pan=0.25
inst bass  wave=pulse pw=0.5 a=0.002 d=0.1 s=0.7 r=0.03 gate=0.75 cut=700 res=0.3 fenv=1.8 fdec=0.1 sub=0.4 vol=0.3
inst kick  drum=kick vol=0.85
inst snare drum=snare vol=0.65
inst hat   drum=hat vol=0.55 pan=0.3
inst crash drum=crash vol=0.5 pan=-0.2
inst tom   drum=tom vol=0.45 pan=-0.2

# the cheeky lead
@A1: L8 A4 r:16 A4:16 C5 A4 E5 r D#5:16 E5:16 r | G5 E5 r C5 D5 C5 B4 A4 |
@A3: L8 A4 r:16 A4:16 C5 F5 A5 r G#5:16 A5:16 r | G5 F5 D5 B4 G4:4 r:4 |
@A5: L8 A4 r:16 A4:16 C5 A4 E5 r D#5:16 E5:16 r | E5 G5 A5 C6 B5 A5 G5 E5 |
@A7: L8 F5 E5 D5 C5 A4:4 C5:4 | B4 G#4 B4 D5 E5 r E4 r |
@B1: L8 D5:4 F5 A5 r A5 G5 F5 | E5 F5 E5 D5 C#5 D5 r:4 | C5:4 E5 A5 r A5 B5 C6 | B5 C6 B5 A5 G#5 A5 r:4 |
@B5: L8 A5 r:16 A5:16 G5 F5 C6:4 A5:4 | B5 r:16 B5:16 A5 G5 D6:4 B5:4 | G#5 B5 E6 D6 B5 G#5 E5 D5 | B4 C5 B4 G#4 E4:4 r:4 |
lead: (r:1 |)*3 r:2 L8 E4 G#4 B4 D5 | $A1 $A3 $A5 $A7 $B1 $B5

# sixteenth-note chord figures
@cm: L16 A3 C4 E4 A4 E4 C4 A3 C4 E4 A4 E4 C4 A3 C4 E4 C4
@cM: L16 F3 A3 C4 F4 C4 A3 F3 A3 C4 F4 C4 A3 F3 A3 C4 A3
ctr: t0 $cm | $cm | $cM | t-1 $cM | t0 (r:1 |)*8
ctr: t5 $cm | $cm | t0 $cm | $cm | $cM | t2 $cM | t-1 $cM | $cM | t0

@stAm: L8 (r [A3 C4 E4])*4
@stF:  L8 (r [A3 C4 F4])*4
@stG:  L8 (r [B3 D4 G4])*4
@stE:  L8 (r [G#3 B3 D4 E4])*4
stab: (r:1 |)*4 $stAm | $stAm | $stF | $stG | $stAm | $stAm | $stF | $stE | (r:1 |)*8

# pumping eighth-note bass
@gb: L8 A2 A2 A3 A2 A2 A3 A2 A3
bass: t0 $gb | $gb | t-4 $gb | t-5 $gb |
bass: t0 $gb | $gb | t-4 $gb | t-2 $gb | t0 $gb | $gb | t-4 $gb | t-5 $gb |
bass: t-7 $gb | $gb | t0 $gb | $gb | t-4 $gb | t-2 $gb | t-5 $gb | $gb |

@k: L16 x...x...x...x.x.
@s: L16 ....x.......x...
kick:  ($k |)*20
snare: r:1 | r:1 | $s | L16 ....x........... | ($s |)*7 L16 ....x...x.xxXXXX | ($s |)*7 L16 ....x........... |
hat:   (L16 x.X.x.X.x.X.x.X. |)*12 (L16 xxXxxxXxxxXxxxXx |)*8
tom:   (r:1 |)*3 r:2 L16 A3 A3 F3 F3 D3 D3 A2 A2 | (r:1 |)*15 r:2 L16 A3 A3 F3 F3 D3 D3 A2 A2 |
crash: (r:1 |)*4 x:1 | (r:1 |)*7 x:1 | (r:1 |)*7
)song";

// The last level: a brass fanfare in D major with timpani. Intro (4), A (8), B (8).
constexpr std::string_view kFinale = R"song(
tempo 112
loop
peak -3
echo 0.75 0.22
inst brass wave=saw det=7 a=0.03 d=0.25 s=0.75 r=0.15 gate=0.92 cut=1000 res=0.15 fenv=2.2 fdec=0.35 vib=5,0.12,0.3 vol=0.5 pan=-0.1 echo=0.18
inst horns wave=saw det=-6 a=0.025 d=0.3 s=0.6 r=0.18 gate=0.85 cut=800 fenv=1.6 fdec=0.3 vol=0.17 pan=0.3 echo=0.1
inst horn  wave=pulse pw=0.35 a=0.04 d=0.3 s=0.7 r=0.2 cut=2500 vib=5,0.1,0.25 vol=0.26 pan=0.35 echo=0.15
inst ost   wave=pulse pw=0.25 a=0.002 d=0.08 s=0.4 r=0.04 gate=0.6 cut=3500 vol=0.18 pan=-0.4 echo=0.2
inst bass  wave=saw a=0.005 d=0.2 s=0.8 r=0.08 gate=0.85 cut=450 fenv=1.2 fdec=0.15 sub=0.5 vol=0.38
inst timp  drum=timp vol=0.7
inst snare drum=snare tone=230 dec=0.18 vol=0.45 pan=0.15
inst crash drum=crash vol=0.5 pan=-0.2

@fan: D5:12 D5:12 D5:12 A5:2. | A5:12 G5:12 F#5:12 G5:4 A5:2 | F5:12 F5:12 F5:12 Bb5:2. | C6:4 Bb5:8 A5:8 G5:4 A5:4 |
@fA: D5:4. A4:8 D5:4 F#5:4 | G5:4. F#5:8 E5:4 D5:4 | F#5:4 A5:4 D6:4. C#6:8 | B5:4 A5:4 E5:2 |
@fA: B5:4. A5:8 F#5:4 D5:4 | G5:4. A5:8 B5:4 G5:4 | E5:8 F#5:8 G#5:8 A5:8 B5:4 E6:4 | C#6:2 A5:4 r:4 |
@fB: D6:2 C6:4 Bb5:4 | C6:4. Bb5:8 A5:4 G5:4 | A5:2. F#5:4 | D6:1 |
@fB: F5:8 G5:8 A5:8 Bb5:8 D6:4 Bb5:4 | G5:8 A5:8 Bb5:8 C6:8 E6:4 C6:4 | C#6:4. B5:8 A5:4 E5:4 | A5:12 A5:12 A5:12 C#6:4 E6:2 |
brass: $fan $fA $fB

@mj: [F#4 A4 D5]:4 [F#4 A4 D5]:8 [F#4 A4 D5]:8 [F#4 A4 D5]:2
@mn: [F4 A4 D5]:4 [F4 A4 D5]:8 [F4 A4 D5]:8 [F4 A4 D5]:2
horns: [F#4 A4 D5]:12 [F#4 A4 D5]:12 [F#4 A4 D5]:12 [F#4 A4 D5]:2. | [F#4 A4 D5]:12 [E4 G4 C#5]:12 [D4 F#4 A4]:12 [E4 G4 B4]:4 [F#4 A4 D5]:2 |
horns: [D4 F4 Bb4]:12 [D4 F4 Bb4]:12 [D4 F4 Bb4]:12 [D4 F4 Bb4]:2. | [E4 G4 C5]:4 [E4 G4 C5]:4 [E4 G4 C5]:4 [E4 A4 C#5]:4 |
horns: t0 $mj | t-7 $mj | t0 $mj | t-5 $mj | t-3 $mn | t-7 $mj | t2 $mj | t-5 $mj |
horns: t-4 [F#4 A4 D5]:1 | t-2 [F#4 A4 D5]:1 | t0 [F#4 A4 D5]:1 | [F#4 A4 D5]:1 | t-4 [F#4 A4 D5]:1 | t-2 [F#4 A4 D5]:1 | t-5 [F#4 A4 D5]:1 | [F#4 A4 D5]:1 |

horn: (r:1 |)*8 D5:2 C#5:2 | B4:2 D5:2 | B4:2 G#4:2 | A4:2 G4:2 |
horn: F4:2 G4:4 F4:4 | E4:2 G4:2 | F#4:2. A4:4 | A4:8 B4:8 C#5:8 B4:8 A4:2 | D5:2 F5:2 | E5:2 G5:2 | E5:2 C#5:2 | E5:2 G5:2 |

@os: L16 (D5 A4)*8
ost: (r:1 |)*12 t-4 $os | t-2 $os | t0 $os | $os | t-4 $os | t-2 $os | t-5 $os | $os | t0

@bm: L8 D2:4 D3 D2 A2:4 D2:4
bass: D2:1 | D2:1 | Bb1:1 | C2:2 A1:2 |
bass: t0 $bm | t5 $bm | t0 $bm | t7 $bm | t9 $bm | t5 $bm | t2 $bm | t7 $bm |
bass: t-4 $bm | t-2 $bm | t0 $bm | $bm | t-4 $bm | t-2 $bm | t7 $bm | $bm | t0

@tm: D2:4 r:8 D2:8 A1:4 r:4
@roll: (D2:32)*8
timp: v0.45 $roll v0.65 $roll v1 D2:2 | D2:4 A1:4 D2:4 A1:4 | Bb1:4 r:4 Bb1:4 Bb1:8 Bb1:8 | C2:4 C2:4 v0.5 (A1:32)*8 v0.85 (A1:32)*8 | v1
timp: t0 $tm | t5 $tm | t0 $tm | t7 $tm | t9 $tm | t5 $tm | t2 $tm | t7 $tm |
timp: t-4 $tm | t-2 $tm | t0 $tm | v0.5 $roll v0.7 $roll v0.85 $roll v1 $roll | t-4 $tm | t-2 $tm | t7 $tm | v0.5 $roll v0.7 $roll v0.9 $roll v1 $roll | t0

@sm: L16 ....X..x....X.xx
snare: (r:1 |)*2 L32 v0.3 xxxxxxxxxxxxxxxx v0.5 xxxxxxxxxxxxxxxx | v0.7 xxxxxxxxxxxxxxxx v1 xxxxxxxx L8 X r |
snare: ($sm |)*8 ($sm |)*7 L16 ....X...xxxxXXXX |
crash: x:1 | (r:1 |)*3 x:1 | (r:1 |)*7 x:1 | (r:1 |)*7
)song";

// The story: starts in a misty A minor, gathers itself, and marches out in C major.
constexpr std::string_view kCutscene = R"song(
tempo 100
tail 2
peak -3
echo 0.75 0.4
inst pad   wave=saw det=9 a=0.8 d=1 s=0.8 r=1.2 gate=1 cut=600 res=0.2 vol=0.16
inst bell  wave=sine a=0.002 d=0.9 s=0.15 r=0.8 vib=4,0.05,0.5 vol=0.5 pan=-0.25 echo=0.45
inst glass wave=tri a=0.002 d=0.4 s=0.2 r=0.3 gate=0.6 vol=0.16 pan=0.35 echo=0.4
inst brass wave=saw det=7 a=0.03 d=0.25 s=0.75 r=0.25 gate=0.95 cut=1000 res=0.15 fenv=2.2 fdec=0.35 vib=5,0.14,0.3 vol=0.5 pan=-0.05 echo=0.2
inst horns wave=saw det=-6 a=0.03 d=0.3 s=0.6 r=0.3 gate=0.9 cut=800 fenv=1.6 fdec=0.3 vol=0.18 pan=0.3 echo=0.1
inst bass  wave=saw a=0.01 d=0.2 s=0.85 r=0.2 gate=0.9 cut=400 fenv=1 fdec=0.2 sub=0.5 vol=0.3
inst timp  drum=timp vol=0.65
inst snare drum=snare tone=230 dec=0.18 vol=0.42 pan=0.15
inst kick  drum=kick vol=0.6
inst crash drum=crash vol=0.5 pan=-0.2

# I: mystery (bars 1-8)
pad:   [A2 E3 A3 C4]:1 | [F2 C3 A3 C4]:1 | [A2 E3 A3 C4]:1 | [E2 B2 G#3 B3]:1 | [A2 E3 A3 C4]:1 | [F2 C3 A3 C4]:1 | [D3 F3 A3 D4]:1 | [E2 B2 G#3 D4]:1 |
bell:  A4:2 C5:4 B4:4 | A4:2. r:4 | E5:2 D5:4 C5:4 | B4:1 | A4:2 C5:4 E5:4 | F5:2. E5:4 | D5:2 F5:4 A5:4 | G#5:1 |
glass: (r:1 |)*4 L8 (A4 E5)*4 | (A4 F5)*4 | (A4 F5)*4 | (G#4 E5)*4 |
bass:  A1:1 | F1:1 | A1:1 | E1:1 | A1:1 | F1:1 | D2:1 | E2:1 |
timp:  v0.5 A1:1 | r:1 | v0.5 A1:1 | v0.6 E2:2 E2:2 | v0.6 A1:1 | r:1 | v0.7 D2:2 D2:4 D2:4 | v0.6 (E2:32)*16 v0.9 (E2:32)*16 |

# II: gathering (bars 9-12)
pad:   [F2 C3 A3 C4]:1 | [G2 D3 B3 D4]:1 | [A2 E3 A3 C4]:1 | [G2 D3 B3 F4]:1 |
glass: (A4 F5)*4 | (B4 G5)*4 | (C5 A5)*4 | (B4 F5)*4 |
brass: (r:1 |)*8 A4:4. C5:8 F5:2 | B4:4. D5:8 G5:2 | C5:4. E5:8 A5:2 | B5:4 A5:8 G5:8 F5:4 D5:4 |
bass:  (F2:8)*8 | (G2:8)*8 | (A2:8)*8 | (G2:8)*8 |
timp:  v0.8 F2:4 r:4 F2:4 r:4 | G2:4 r:4 G2:4 r:4 | A2:4 r:4 A2:4 r:4 | v0.5 (G2:32)*8 v0.65 (G2:32)*8 v0.8 (G2:32)*8 v1 (G2:32)*8 |
bell:  (r:1 |)*4

# III: the hero (bars 13-20)
brass: C5:4. G4:8 C5:4 E5:4 | D5:4. B4:8 G5:2 | A5:4. G5:8 E5:4 C5:4 | F5:2 A5:2 |
@heroB: G5:4. E5:8 C6:4 G5:4 | B5:4. A5:8 G5:4 D6:4 | C6:4 A5:4 B5:4 D6:4 | C6:1+2
brass: $heroB
bell:  (r:1 |)*4 v0.45 t12 $heroB

@hC: [E4 G4 C5]:4 [E4 G4 C5]:8 [E4 G4 C5]:8 [E4 G4 C5]:2
@hm: [E4 A4 C5]:4 [E4 A4 C5]:8 [E4 A4 C5]:8 [E4 A4 C5]:2
horns: (r:1 |)*12 t0 $hC | t-5 $hC | t0 $hm | t-7 $hC | t0 $hC | t-5 $hC | t-7 [E4 G4 C5]:2 t-5 [E4 G4 C5]:2 | t0 [E4 G4 C5 E5]:1+2
pad:   (r:1 |)*7 r:1+2

@bc: L8 C2:4 C3 C2 G2:4 C2:4
bass:  t0 $bc | t7 $bc | t9 $bc | t5 $bc | t0 $bc | t7 $bc | t0 F2:4 F2:4 G2:4 G2:4 | C2:1+2

@tc: C3:4 r:8 C3:8 G2:4 r:4
timp:  v1 t0 $tc | t-5 $tc | t-3 $tc | t-7 $tc | t0 $tc | t-5 $tc | t0 F2:4 r:4 G2:4 v0.6 (G2:32)*8 |
timp:  v1 C3:4 v0.5 (C3:32)*8 v0.7 (C3:32)*8 v0.9 (C3:32)*8 v1 C3:4 r:4

@sm: L16 ....X..x....X.xx
snare: (r:1 |)*11 L32 v0.25 xxxxxxxxxxxxxxxx v0.6 xxxxxxxxxxxxxxxx | v1 ($sm |)*6 L16 ....X...xxxxXXXX | X:4
kick:  (r:1 |)*12 (L16 x.......x....... |)*7 x:4
crash: (r:1 |)*12 x:1 | (r:1 |)*3 x:1 | (r:1 |)*2 x:4
)song";

// Food frenzy: a burst of rising arpeggios.
constexpr std::string_view kFoodFrenzy = R"song(
tempo 160
tail 0.35
peak -3
punch 4
echo 0.5 0.2
inst lead  wave=pulse pw=0.25 a=0.002 d=0.06 s=0.6 r=0.06 gate=0.85 vol=0.5 pan=-0.15 echo=0.2
inst harm  wave=pulse pw=0.5 a=0.002 d=0.06 s=0.5 r=0.06 gate=0.85 cut=5000 vol=0.28 pan=0.25
inst bass  wave=tri a=0.002 d=0.1 s=0.8 r=0.05 gate=0.8 vol=0.6
inst snare drum=snare vol=0.4
inst kick  drum=kick vol=0.6
inst crash drum=crash vol=0.3
lead:  L16 C5 E5 G5 C6 D5 F5 A5 D6 E5 G5 B5 E6 F5 A5 C6 F6 | G6:8 r:16 G6:16 C7:4
harm:  L16 G4 C5 E5 G5 A4 D5 F5 A5 B4 E5 G5 B5 C5 F5 A5 C6 | E6:8 r:16 E6:16 [E6 G6]:4
bass:  C3:4 D3:4 E3:4 F3:4 | G3:8 r:8 C3:4
snare: L16 v0.3 xxxx v0.45 xxxx v0.6 xxxx v0.8 xxxx | v1 X:8 r:16 X:16 X:4
kick:  x:4 x:4 x:4 x:4 | x:8 r:8 x:4
crash: r:1 | r:4 x:4
)song";

// A happy gulp and pop, a step higher for a richer dish: 2 kg on C, 3 on E, 4 on G.
constexpr std::string_view kCatch2 = R"song(
tempo 120
tail 0.04
peak -6
inst gulp wave=sine a=0.002 d=0.05 s=0.6 r=0.02 gate=1 vol=0.6
inst pop  wave=pulse pw=0.5 a=0.002 d=0.06 s=0.5 r=0.03 gate=1 cut=4000 vol=0.35
gulp: G4>D4:32
pop:  r:32 C5>G6:24
)song";

// The notes are written exactly as in kCatch2 and raised by t+4, so the pop written C5>G6 sounds
// as E5>B6. The pop's cut is the one other difference, 4500 against 4000. The texts share nothing,
// so a change to the tune in kCatch2 has to be repeated here and in kCatch4 if the three are to
// stay alike.
constexpr std::string_view kCatch3 = R"song(
tempo 120
tail 0.04
peak -6
inst gulp wave=sine a=0.002 d=0.05 s=0.6 r=0.02 gate=1 vol=0.6
inst pop  wave=pulse pw=0.5 a=0.002 d=0.06 s=0.5 r=0.03 gate=1 cut=4500 vol=0.35
gulp: t+4 G4>D4:32
pop:  t+4 r:32 C5>G6:24
)song";

// Here t+7 lifts the pop written C5>G6 to G5>D7. The ting line has no transposition of its own and
// sounds as written, G6 then C7. Its two rests, a 32nd and a 24th, add up to the pop's own rest
// and note, so the ting comes in just as the pop ends. Changing the length of the pop means
// changing those rests too.
constexpr std::string_view kCatch4 = R"song(
tempo 120
tail 0.06
peak -4
inst gulp wave=sine a=0.002 d=0.05 s=0.6 r=0.02 gate=1 vol=0.6
inst pop  wave=pulse pw=0.5 a=0.002 d=0.06 s=0.5 r=0.03 gate=1 cut=5000 vol=0.35
inst ting wave=tri a=0.002 d=0.12 s=0.2 r=0.06 gate=1 vol=0.25 pan=0.3
gulp: t+7 G4>D4:32
pop:  t+7 r:32 C5>G6:24
ting: r:32 r:24 G6:32 C7:16
)song";

// A comic bonk.
constexpr std::string_view kHit = R"song(
tempo 120
tail 0.06
peak -3
punch 9
inst bonk  drum=tom dec=0.25 vol=0.8
inst boing wave=sine a=0.001 d=0.15 s=0.3 r=0.06 gate=1 vib=18,0.6,0 vol=0.5
inst thud  drum=kick dec=0.2 tone=120 vol=0.5
bonk:  E5:8
boing: A4>D4:8
thud:  x:8
)song";

// A short rising blip.
constexpr std::string_view kJump = R"song(
tempo 120
tail 0.03
peak -6
inst blip wave=pulse pw=0.25 a=0.002 d=0.1 s=0.7 r=0.02 gate=1 cut=6000 vol=0.5
blip: C5>C6:16
)song";

// A wooden tick with a click on top.
constexpr std::string_view kTick = R"song(
tempo 120
tail 0.02
peak -4
punch 6
inst tick drum=hat dec=0.03 vol=0.3
inst tock wave=tri a=0.001 d=0.035 s=0.2 r=0.01 gate=1 vol=0.6
tick: x:32
tock: G5:32
)song";

// Victory fanfare.
constexpr std::string_view kWin = R"song(
tempo 150
tail 0.45
peak -3
punch 3
echo 0.5 0.2
inst lead  wave=pulse pw=0.25 a=0.003 d=0.1 s=0.7 r=0.15 gate=0.9 vib=6,0.15,0.2 vol=0.5 pan=-0.1 echo=0.2
inst brass wave=saw det=7 a=0.02 d=0.2 s=0.7 r=0.2 gate=0.9 cut=1200 fenv=2 fdec=0.3 vol=0.3 pan=0.2
inst bass  wave=tri a=0.003 d=0.1 s=0.8 r=0.1 vol=0.55
inst timp  drum=timp vol=0.6
inst snare drum=snare vol=0.35
inst crash drum=crash vol=0.3
lead:  C5:12 E5:12 G5:12 C6:4 G5:8 C6:4.
brass: [C4 E4 G4]:12 [C4 E4 G4]:12 [E4 G4 B4]:12 [E4 G4 C5]:4 [D4 G4 B4]:8 [E4 G4 C5 E5]:4.
bass:  C3:4 C3:4 G2:8 C3:4.
timp:  C3:4 v0.6 (G2:32)*8 v1 G2:8 C3:4.
snare: r:4 L32 v0.4 xxxxxxxx v1 X:8 X:4.
crash: r:4 r:4 r:8 x:4.
)song";

// Sad trombone.
constexpr std::string_view kLose = R"song(
tempo 160
tail 0.3
peak -4
inst trom  wave=saw a=0.04 d=0.2 s=0.8 r=0.08 gate=0.9 cut=600 res=0.3 fenv=1.8 fdec=0.25 vol=0.5
inst trom2 wave=saw a=0.04 d=0.3 s=0.85 r=0.2 gate=0.95 cut=600 res=0.3 fenv=1.8 fdec=0.5 vib=5,0.45,0.25 vol=0.5
trom:  Bb3:4 A3:4 Ab3:4
trom2: r:4 r:4 r:4 G3>F#3:2
)song";

// "Time Up!": the referee's trill and a blare of the band.
constexpr std::string_view kTimeUp = R"song(
tempo 120
tail 0.3
peak -3
punch 3.5
inst whistle wave=pulse pw=0.5 a=0.004 d=0.05 s=0.9 r=0.06 gate=0.95 vib=26,0.6,0 cut=6500 vol=0.4
inst blare   wave=saw det=8 a=0.01 d=0.25 s=0.75 r=0.15 cut=1400 fenv=1.6 fdec=0.25 vol=0.35 pan=0.15
inst bass    wave=tri a=0.003 d=0.1 s=0.8 r=0.1 vol=0.5
inst crash   drum=crash vol=0.45 pan=-0.2
whistle: L16 C7 r C7 r C7:4
blare:   r:4 [C4 E4 G4 C5]:4.
bass:    r:4 C3:4.
crash:   r:4 x:4.
)song";

// A cannon fires: a deep boom and a burst of smoke.
constexpr std::string_view kCannon = R"song(
tempo 120
tail 0.35
peak -3
punch 4
inst boom  drum=kick tone=50 dec=0.45 vol=0.9
inst blast wave=noise a=0.001 d=0.3 s=0 r=0.1 gate=1 cut=1100 fenv=2.5 fdec=0.08 vol=0.55
inst snap  drum=snare dec=0.12 vol=0.3
boom:  x:4
blast: C7:4
snap:  x:8
)song";

// A meteor streaks down: a falling whoosh over a sinking growl.
constexpr std::string_view kMeteor = R"song(
tempo 120
tail 0.3
peak -3
punch 5
echo 0.5 0.3
inst whoosh wave=noise a=0.12 d=0.5 s=0.4 r=0.2 gate=1 cut=2600 res=0.4 vol=0.5 echo=0.2
inst growl  wave=saw a=0.05 d=0.4 s=0.6 r=0.2 gate=1 cut=700 vol=0.3 echo=0.2
inst thud   drum=tom dec=0.3 vol=0.4
whoosh: C8>C6:2
growl:  C4>C2:2
thud:   r:4. C2:8
)song";

// A bolt of lightning cracks through the air.
constexpr std::string_view kZap = R"song(
tempo 120
tail 0.12
peak -3
punch 7
inst zap     wave=saw a=0.001 d=0.15 s=0.3 r=0.05 gate=1 vib=40,2,0 cut=5000 vol=0.5
inst crackle wave=noise a=0.001 d=0.1 s=0.2 r=0.05 gate=1 cut=6000 vol=0.35
zap:     C6>C4:8
crackle: C8:8
)song";

// Lightning strikes the ground: a crack and a rolling rumble.
constexpr std::string_view kThunder = R"song(
tempo 120
tail 0.5
peak -3
punch 6
echo 0.5 0.35
inst crack  wave=noise a=0.001 d=0.08 s=0.3 r=0.25 gate=0.3 cut=7000 vol=0.6 echo=0.3
inst rumble wave=noise a=0.04 d=0.8 s=0 r=0.3 gate=1 cut=320 res=0.2 vol=0.9
inst boom   drum=timp vol=0.7
crack:  C8:4
rumble: C6:2
boom:   D2:4
)song";

// The stampede: galloping hooves in a cloud of dust.
constexpr std::string_view kStampede = R"song(
tempo 150
tail 0.3
peak -3
punch 7
inst hoof  drum=tom dec=0.12 vol=0.6 pan=-0.2
inst hoof2 drum=kick tone=70 dec=0.15 vol=0.6 pan=0.2
inst dust  wave=noise a=0.4 d=1 s=0.6 r=0.4 gate=1 cut=450 vol=0.5
hoof:  L16 (v0.6 A2 v0.8 F2 v1 D2 r)*4
hoof2: L16 (r x r x)*4
dust:  C6:1
)song";

// The orb bursts: a bell run, a sparkle and a soft roll.
constexpr std::string_view kOrb = R"song(
tempo 140
tail 0.8
peak -3
punch 4
echo 0.5 0.35
inst bell    wave=sine a=0.002 d=0.6 s=0.2 r=0.6 vol=0.55 echo=0.4
inst sparkle wave=tri a=0.002 d=0.2 s=0.3 r=0.2 arp=0.03 vol=0.3 pan=0.3 echo=0.4
inst crash   drum=crash vol=0.35 pan=-0.2
inst boom    drum=timp vol=0.5
bell:    L16 C6 E6 G6 C7:4.
sparkle: {C6 E6 G6 C7}:2
crash:   x:2
boom:    C3:4
)song";

// The menu row slides: a short swish and a rising blip.
constexpr std::string_view kSlide = R"song(
tempo 120
tail 0.04
peak -4
punch 4
inst swish wave=noise a=0.02 d=0.08 s=0.4 r=0.04 gate=1 cut=3500 res=0.4 vol=0.35
inst blip  wave=pulse pw=0.25 a=0.002 d=0.05 s=0.6 r=0.03 gate=1 cut=5000 vol=0.45
swish: C7>C8:8
blip:  G5>D6:12
)song";

// A menu entry is chosen: a bright two-note click.
constexpr std::string_view kTap = R"song(
tempo 120
tail 0.05
peak -5
inst click wave=pulse pw=0.5 a=0.001 d=0.04 s=0.6 r=0.03 gate=1 cut=6000 vol=0.5
inst knock drum=tom dec=0.08 vol=0.4
click: E6:32 A6:16
knock: C5:16
)song";

// One sound of the game. Both views look at string literals, which last for the whole run, so
// copies of them may be kept freely.
struct Entry {
    std::string_view name;
    // Has to agree with the text: the three songs with a "loop" line are the three rows marked
    // true, and the rest have a "tail" line instead. Nothing here compares the two, so change them
    // together.
    bool loops;
    std::string_view text;
};

// The one list of sounds, from which the functions below work. Names must be unique: find stops at
// the first match, while the maps built below would keep the last. They are also the strings other
// code asks for, such as "sndMenu" in the room track table, so renaming a row means renaming it
// there too. A text that is not listed here cannot be reached by name, since the constants are
// private to this file.
constexpr Entry kSounds[] = {
    {"sndMenu", true, kMenu},         {"sndGame", true, kGame},   {"sndFinale", true, kFinale},
    {"sndCutscene", false, kCutscene}, {"sndFoodFrenzy", false, kFoodFrenzy},
    {"sndCatch2", false, kCatch2},     {"sndCatch3", false, kCatch3}, {"sndCatch4", false, kCatch4},
    {"sndHit", false, kHit},           {"sndJump", false, kJump},   {"sndTick", false, kTick},
    {"sndWin", false, kWin},           {"sndLose", false, kLose},
    {"sndTimeUp", false, kTimeUp},     {"sndCannon", false, kCannon}, {"sndMeteor", false, kMeteor},
    {"sndZap", false, kZap},           {"sndThunder", false, kThunder}, {"sndStampede", false, kStampede},
    {"sndOrb", false, kOrb},           {"sndSlide", false, kSlide},   {"sndTap", false, kTap},
};

// Compares the exact name row by row and gives null if none fits, so callers test the result
// before using it. The pointer leads into the constant table and stays valid for the whole run.
const Entry* find(const std::string& name) {
    for (const Entry& e : kSounds)
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace

// The list is built on the first call, in table order, and then shared. The reference stays valid
// after the call, and the language makes the first build of a static local safe when several
// threads arrive together.
const std::vector<std::string>& game_sound_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const Entry& e : kSounds) v.emplace_back(e.name);
        return v;
    }();
    return names;
}

// False means either a sound that plays once or a name that is not in the table, so this cannot
// serve as a test of whether a sound exists.
bool game_sound_loops(const std::string& name) {
    const Entry* e = find(name);
    return e && e->loops;
}

// An unknown name gives an empty view. Otherwise the view covers the literal itself, including the
// line break right after its opening bracket, and no copy is made.
std::string_view game_sound_source(const std::string& name) {
    const Entry* e = find(name);
    return e ? e->text : std::string_view{};
}

// Renders the whole table and returns the audio by name. The first loop sets up one job per row,
// the second collects the results in the same order, so jobs[i] belongs to row i. Both loops must
// go on walking kSounds alike: skipping a row in just one of them would file sounds under the
// wrong names.
std::map<std::string, eng::Pcm> render_game_sounds() {
    // The sounds are independent: render them side by side (the synthesizer keeps no shared
    // mutable state), and fall back to one at a time if no thread can be started.
    std::vector<std::future<eng::Pcm>> jobs;
    std::map<std::string, eng::Pcm> out;
    for (const Entry& e : kSounds) {
        try {
            // launch::async is asked for by name because the default policy may quietly put the
            // work off instead of starting a thread. With it, a thread that cannot be started
            // shows up as std::system_error, which the handler below relies on. Capturing e by
            // reference is sound although the loop moves on: it refers to the element of the
            // constant table, which outlives the job.
            jobs.push_back(std::async(std::launch::async, [&e] { return eng::synth::render_text(e.text, e.name); }));
        } catch (const std::system_error&) {
            // A deferred job does not run yet; it runs on the calling thread when get() is called
            // for it below. The fallback covers just this row, and the next one tries for a thread
            // again.
            jobs.push_back(std::async(std::launch::deferred, [&e] { return eng::synth::render_text(e.text, e.name); }));
        }
    }
    size_t i = 0;
    // get() waits for the row's job, or runs it if it was deferred, and may be called once per
    // future. An exception thrown while rendering comes out here too. The futures still in the
    // vector are then destroyed, and those with a running thread wait for it to finish, so no job
    // is left behind.
    for (const Entry& e : kSounds) out[std::string(e.name)] = jobs[i++].get();
    return out;
}

// Gives each sound's length in seconds from the parsed song, without rendering audio. The map is
// worked out on the first call and kept, but handed back by value, so the caller owns a copy and
// can change it without touching the stored one.
std::map<std::string, double> game_sound_lengths() {
    // every song parsed once (start-up asks twice: for the silent start and for the audio device)
    static const std::map<std::string, double> lengths = [] {
        std::map<std::string, double> out;
        for (const Entry& e : kSounds) {
            eng::synth::Song s = eng::synth::parse(e.text, e.name);
            // Frames at a rate, divided by the same rate, make seconds: 22050 frames give 0.5. The
            // conversion to double comes before the division, as whole-number division would turn
            // that into 0. Both figures have to change together, or the lengths would be off by
            // their ratio.
            out[std::string(e.name)] = double(s.frames(44100)) / 44100.0;
        }
        return out;
    }();
    return lengths;
}

// Renders a single sound with the same call render_game_sounds uses for its rows. Nothing is kept,
// so asking twice does the work twice. An unknown name gives an empty Pcm.
eng::Pcm render_game_sound(const std::string& name) {
    const Entry* e = find(name);
    return e ? eng::synth::render_text(e->text, e->name) : eng::Pcm{};
}

// Looping alone does not settle what is music: the cutscene's track plays once, and the controller
// starts it again, so it is named here. That makes four tracks, the menu, the game, the finale and
// the cutscene. The Food Frenzy jingle counts as an effect. Another track that plays once would
// need adding to this test.
bool game_sound_is_music(const std::string& name) {
    const Entry* e = find(name);
    return e && (e->loops || e->name == "sndCutscene");
}

// Makes a 64-bit fingerprint of a song's text, used to tell whether a stored peak still fits it.
// The multiplication is meant to overflow: unsigned arithmetic wraps round, so the result is the
// same on every platform. Changing the steps or the constants would make the hashes stored in
// kTrackPeaks stop matching, and those songs would be measured again on opening.
uint64_t song_text_hash(std::string_view text) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (char ch : text) {
        // The cast matters for bytes above 127. Where char is signed, such a byte would widen to a
        // negative number and flip the upper bits of h too, giving another hash than on platforms
        // where char is unsigned.
        h ^= uint8_t(ch);
        h *= 1099511628211ull;
    }
    return h;
}

// Looks up a song's peak measured beforehand, or gives -1 if the name is unknown, has no row in
// kTrackPeaks, or has a row made from a different text. The hash covers the raw text, so even a
// changed space or note line in a song makes its row stale. The row is then passed over, and a
// peak from the old tune is not applied to the new one.
float table_raw_peak(const std::string& name) {
    const Entry* e = find(name);
    if (!e) return -1;
    // The name is compared first, so the text is hashed only for a row that carries this name and
    // not for the others.
    for (size_t i = 0; i < kTrackPeakCount; ++i)
        if (name == kTrackPeaks[i].name && kTrackPeaks[i].text_hash == song_text_hash(e->text)) return kTrackPeaks[i].raw_peak;
    return -1;
}

// Opens music and nothing else: for an effect or an unknown name it returns null, so the caller
// has to check. open_game_sound takes effects as well.
std::unique_ptr<eng::synth::Stream> open_game_track(const std::string& name) {
    return game_sound_is_music(name) ? open_game_sound(name) : nullptr;
}

// Opens a sound from the table as a stream the caller owns, or returns null for an unknown name.
// The text is parsed anew on each call, so two streams of the same sound share no song and can run
// independently.
std::unique_ptr<eng::synth::Stream> open_game_sound(const std::string& name) {
    const Entry* e = find(name);
    if (!e) return nullptr;
    eng::synth::Song song = eng::synth::parse(e->text, e->name);
    float peak = table_raw_peak(name);
    // Below zero is the sign for "no usable row". A stored peak of 0 would be accepted as it
    // stands.
    if (peak < 0) {
        eng::debug_log("sound " + name + " is not in the table of peaks (render_music --peaks): measured first");
        // Slower than the table, as the peak has to be known before the stream is built. It must
        // also stay ahead of the return, where song is moved away and can no longer be measured.
        peak = eng::synth::raw_peak(song);
    }
    // The stream takes over the parsed song, so nothing in it depends on this function's locals
    // once it returns.
    return std::make_unique<eng::synth::Stream>(std::move(song), peak);
}

}  // namespace grimbeak
