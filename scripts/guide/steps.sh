# The steps of each guide page's pictures, sourced by scripts/guide-shots
# (its helpers: vexa_start, study, menu, keys, at, drag, window, shot,
# vexa_quit). Places are of the main window's inside on guide-shots' screen
# of 1024 x 768; the images are those of examples/ (and the one that
# guide-shots makes beside them).

steps_index() {
    vexa_start gel-1d.tif
    shot index-start
    SHOT=index-mode study "1D Evaluation"
    vexa_quit
}

# standard VALUE: the value typed into the dialog that "Enter Standard"
# opens on a band, OK.
standard() {
    window ' Calibration: ' >/dev/null
    xdotool key ctrl+a
    type_text "$1"
    keys Return
}

steps_1d_evaluation() {
    vexa_start gel-1d.tif
    study "1D Evaluation"
    # Lane Width 0.4 cm (40 pixels of 100 um), "Search Lanes", a rectangle
    # around the lanes.
    trial_type_into $((mx + 795)) $((my + 227)) 0.4
    at 738 263
    drag 8 82 560 490
    shot 1d-lanes
    # "Search Baseline", "Search Peaks"; Window > Horizontal, the image
    # window active, Window > Zoom All.
    at 827 448
    at 783 626
    menu alt+w h
    at 349 61
    menu alt+w z
    shot 1d-bands
    # The run-length control: "Fragment Size", "Enter Standard" and the
    # marker's bands from the top (the image is shown at half its size).
    at 855 33
    trial_choose $((mx + 732)) $((my + 165)) 1
    at 712 358
    for band in 143:10000 152:8000 164:6000 171:5000 180:4000 192:3000 208:2000 220:1500 \
        236:1000 248:750 264:500 292:250; do
        at 232 "${band%:*}"
        standard "${band#*:}"
    done
    shot 1d-runlength
    # The quantity control: "Enter Standard" and the band of the dilution
    # series in lanes 2 to 5.
    at 830 33
    at 687 304
    for band in 266:205:25 300:207:50 334:207:100 368:207:200; do
        IFS=: read -r x y v <<<"$band"
        at "$x" "$y"
        standard "$v"
    done
    # The pointer tool, lane 7 chosen on the image.
    at 237 33
    at 436 205
    shot 1d-quantity
    # Its profile window as large as it goes, the table moved to its last
    # columns.
    xdotool mousemove $((mx + 300)) $((my + 374)) click --repeat 2 1
    sleep 1
    for i in 1 2 3; do
        at 599 668
    done
    shot 1d-table
    vexa_quit
}

# at_in WINDOW X Y: a click at X, Y of that window's inside.
at_in() {
    where "$1"
    trial_click $((wx + $2)) $((wy + $3))
}

# circle X Y R: a circle of radius R about X, Y of the main window's inside
# drawn with the circle tool (a drag from corner to corner).
circle() {
    drag $(($1 - $3)) $(($2 - $3)) $(($1 + $3)) $(($2 + $3))
}

# The warning on opening an image that is mostly bright, OK.
bright_warning() {
    box=$(sized_window '^Vexa$' 1 600 20) || {
        trial_shot "$page-missing.png"
        trial_fail "$page: no warning of a bright image"
    }
    [ -z "${1:-}" ] || shot "$1" "$box"
    xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
    keys Return
}

# Options > Image Attributes..., "Inverted quantum levels", OK. With a name
# the dialog's picture is taken first.
inverted_levels() {
    menu alt+o i
    dialog=$(window '^Image Attributes')
    at_in "$dialog" 92 75
    [ -z "${1:-}" ] || shot "$1" "$dialog"
    keys Return
}

steps_2d_densitometry() {
    in_mode "2D Densitometry"
    vexa_start dot-blot-dilution.tif
    bright_warning
    inverted_levels
    # Evaluation > Region Determination: "New Circular Region" and a circle
    # about each spot and one on the bare membrane.
    menu alt+a Down Down Down Return
    at 752 114
    for c in 72:175 167:175 262:175 357:175 452:175 167:315 262:315 357:315 452:315; do
        circle "${c%:*}" "${c#*:}" 22
    done
    keys Return
    # The pointer, the last circle "Set as Background" from its context
    # menu (the Integration "Background" box then shows it ticked), labels
    # by "Number", "Show Region Report".
    at 238 34
    at 452 315
    xdotool click 3
    sleep 0.8
    at $((452 + 83)) $((315 + 192))
    at 676 448
    at 676 324
    shot 2d-regions
    # Region Calibration: the standard list "Dilution Series", "Assign
    # Standard" and the five spots of the series, the list's values one
    # after the other.
    at 830 34
    trial_choose $((mx + 734)) $((my + 157)) 1
    at 663 304
    for x in 72 167 262 357 452; do
        at $x 175
    done
    shot 2d-calibration
    # The region report as large as it goes, moved to its last columns.
    at 238 34
    xdotool mousemove $((mx + 567)) $((my + 269)) click --repeat 2 1
    sleep 1
    at 547 668
    at 547 668
    shot 2d-table
    vexa_quit
}


# wait_file FILE: waits until the program has written FILE.
wait_file() {
    n=0
    while [ ! -s "$1" ]; do
        sleep 0.2
        n=$((n + 1))
        [ $n -lt 150 ] || {
            trial_shot "$page-missing.png"
            trial_fail "$page: $1 was not written (the screen: $work/$page-missing.png)"
        }
    done
    sleep 1
}

steps_files() {
    in_mode "2D Densitometry"
    vexa_start dot-blot-dilution.tif
    bright_warning
    inverted_levels
    menu alt+a Down Down Down Return
    at 752 114
    for c in 72:175 167:175 262:175; do
        circle "${c%:*}" "${c#*:}" 22
    done
    keys Return
    at 238 34
    at 676 324
    # File > Save: the evaluation never saved asks for its name.
    menu ctrl+s
    dialog=$(window '^Save Evaluation As')
    shot files-save "$dialog"
    keys Return
    wait_file "$home/dot-blot-dilution.vdx"
    # File > Export (the region report open), its "2D Region Report".
    menu alt+f e
    shot files-export
    at 318 299
    dialog=$(window 'Region Report Export')
    xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
    type_text "$home/blot-report.txt"
    keys Return
    options=$(window 'Region Report Export Options')
    shot files-export-options "$options"
    xdotool windowactivate --sync "$options" >/dev/null 2>&1 || true
    keys Return
    wait_file "$home/blot-report.txt"
    # File > Print Preview..., OK, the report's width accepted.
    menu alt+f v v Return
    dialog=$(window '^Preview 2D Densitometry')
    shot files-print "$dialog"
    at_in "$dialog" 442 419
    if box=$(sized_window '^Vexa$' 1 600 10); then
        xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
        keys Return
    fi
    window 'Preview :' >/dev/null
    sleep 2
    shot files-preview
    at 260 33
    # Options > Automatic Export..., Edit Setting, "Automatic".
    menu alt+o e
    dialog=$(window '^Automatic Export Setting')
    at_in "$dialog" 198 101
    edit=$(window '^Edit Automatic Export Setting')
    where "$edit"
    trial_choose $((wx + 396)) $((wy + 46)) 1
    shot files-auto-export "$edit"
    keys Escape
    keys Escape
    # File > Open...
    menu ctrl+o
    dialog=$(window '^Open VEXA Data')
    shot files-open "$dialog"
    keys Escape
    vexa_quit
}

# field X Y VALUE: VALUE typed into the field at X, Y of the main window's
# inside, Tab.
field() {
    xdotool mousemove $((mx + $1)) $((my + $2))
    sleep 0.3
    xdotool click --repeat 3 --delay 80 1
    sleep 0.3
    xdotool key ctrl+a
    type_text "$3"
    keys Tab
}

steps_arrays() {
    in_mode "Array Quorix"
    vexa_start membrane.tif
    # Evaluation > Array Definition, "Define Fields": the frame's top side
    # dragged from corner to corner, then its bottom right corner, half a
    # spot pitch outside the outer spots; 2 rows and 2 columns of fields,
    # 22 pixels apart.
    menu alt+a Down Down Down Return
    at 753 113
    drag 38 108 348 108
    drag 348 108 348 322
    field 838 177 2
    field 838 205 2
    field 838 233 22
    field 838 261 22
    shot arrays-frame
    # OK (the fields are selected), "Define Spots": 8 rows, 12 columns,
    # diameter 8 pixels.
    at 783 352
    at 804 112
    field 840 177 8
    field 840 205 12
    field 840 233 8
    shot arrays-spots
    # OK; the background from a ring about each spot.
    at 782 324
    at 789 351
    # Evaluation > Array Measurement, "Alignment & Calculation", the result
    # table.
    menu alt+a Down Down Down Down Return
    at 825 210
    sleep 2
    at 96 33
    sleep 1
    shot arrays-results
    # The Array Schematic control, View > Schematic Display.
    at 855 34
    menu alt+v Down Down Down Down Down Down Down Return
    sleep 2
    shot arrays-schematic
    vexa_quit
    steps_slide
}

# The two-channel example slide in Microarray: both channels opened, the
# grid from its GenePix list, the spot diameters in pixels, aligned and
# measured; the result table at its ratios, the schematic display of the
# second channel's ratio and the scatter plot.
steps_slide() {
    in_mode "Microarray"
    vexa_start slide-two-channel.tif
    cp "$images/slide-two-channel.gal" "$home/"
    dialog=$(window '^Open Multi-Channel Data Set')
    shot arrays-channels "$dialog"
    at_in "$dialog" 549 158
    sleep 3
    # Evaluation > Array Definition; File > Import > Spotter Template...,
    # the list's path.
    menu alt+a Down Down Down Return
    at 20 8
    at 53 165
    at 308 189
    dialog=$(window '^Spotter Template Import')
    xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
    type_text "$home/slide-two-channel.gal"
    keys Return
    sleep 2
    shot arrays-gal
    # OK; under Settings, Alignment: the diameters in pixels (the list's
    # 80 um are 8 pixels of 10 um).
    at 783 262
    sleep 1
    shot arrays-slide-settings
    # Evaluation > Array Measurement, "Alignment & Calculation".
    menu alt+a Down Down Down Down Return
    at 826 210
    sleep 5
    shot arrays-slide-aligned
    # View > Array Result Table, as large as it goes, at its last columns,
    # Edit > Unselect.
    menu alt+v r
    sleep 2
    at 703 269
    sleep 1
    for i in 1 2 3 4 5 6 7 8; do
        at 648 667
    done
    menu alt+e n
    shot arrays-ratio
    # View > Schematic Display; Evaluation > Array Schematic, the second
    # channel.
    menu alt+v Down Down Down Down Down Down Down Down Return
    sleep 2
    menu alt+a Down Down Down Down Down Return
    sleep 1
    trial_choose $((mx + 826)) $((my + 464)) 1
    sleep 2
    shot_part arrays-slide-schematic 0 52 668 610
    # View > Array Scatter Plot.
    menu alt+v Down Down Down Down Down Down Return
    sleep 3
    shot_part arrays-scatter 0 80 668 596
    vexa_quit
}

steps_images() {
    vexa_start gel-1d.tif
    # Evaluation > Display Control, View > Histogram.
    menu alt+a Down Return
    menu alt+v h
    sleep 1
    shot images-display
    vexa_quit
    # An image that is mostly bright: the warning, the image attributes.
    vexa_start dot-blot-dilution.tif
    bright_warning images-bright
    inverted_levels images-attributes
    vexa_quit
}

# The GxP page: the user database made (its Administrator logged in at
# once), the GxP support of 2D Densitometry+ turned on with the evaluation
# closed, a reason list, a user; that user logged in, an evaluation saved
# (which finishes it), a region deleted afterwards with its reason, the
# audit trail.
steps_gxp() {
    in_mode "2D Densitometry+"
    vexa_start dot-blot-dilution.tif
    bright_warning
    # Options > Create User Registration..., the Administrator's password.
    at 183 8
    at 263 209
    dialog=$(window '^Vexa Registration$')
    shot gxp-create "$dialog"
    type_text 'Admin-2026'
    keys Tab
    type_text 'Admin-2026'
    keys Return
    sleep 1
    # The GxP Supporting Tools (the last button of the control bar); their
    # administration is open only without an evaluation: File > Close.
    at 855 33
    at 19 8
    at 49 95
    at 740 107
    shot gxp-admin
    # Reason List...: three reasons.
    at 823 151
    dialog=$(window '^Audit Trail Reason List$')
    for reason in 'Region corrected' 'Background changed' 'Typing error'; do
        at 397 258
        type_text "$reason"
        at 640 258
    done
    shot gxp-reasons "$dialog"
    at 393 433
    # Data Trail Settings for Evaluation... and Changes Afterwards...
    at 823 199
    dialog=$(window '^Audit Trail Configuration: Evaluation$')
    shot gxp-trail-evaluation "$dialog"
    at 393 596
    at 823 225
    window '^Audit Trail Configuration: Changes afterwards$' >/dev/null
    at 393 596
    # Options > User Registration..., Add: a user.
    at 145 8
    at 203 119
    # (Places in these two dialogs are of their own insides.)
    users=$(window '^User Management$')
    at_in "$users" 245 23
    dialog=$(window '^Add User$')
    type_text jdoe
    at_in "$dialog" 215 51
    type_text 'Jane Doe'
    at_in "$dialog" 215 135
    type_text 'Gel-2026-lab'
    at_in "$dialog" 215 165
    type_text 'Gel-2026-lab'
    at_in "$dialog" 215 220
    type_text 'Gel documentation'
    shot gxp-add-user "$dialog"
    at_in "$dialog" 232 279
    at_in "$users" 60 31
    shot gxp-users "$users"
    at_in "$users" 427 303
    # Leaving: "Close all and registrate with another name", the user's login.
    to_main
    keys alt+F4
    dialog=$(window '^Exit Vexa$')
    shot gxp-exit "$dialog"
    at 316 309
    at 458 379
    dialog=$(window '^Vexa Registration$')
    # The operator field offers the last name: jdoe in its place.
    at_in "$dialog" 212 65
    keys ctrl+a
    type_text jdoe
    shot gxp-login "$dialog"
    keys Tab
    type_text 'Gel-2026-lab'
    keys Return
    sleep 2
    # The image again (File, the last file), a circle about its darkest spot,
    # saved (which finishes the evaluation).
    at 19 8
    at 127 101
    sleep 2
    box=$(sized_window '^Vexa$' 1 600 3) && {
        xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
        keys Return
    }
    at 752 113
    circle 477 198 22
    keys Return
    to_main
    keys ctrl+s
    window '^Save Evaluation As' >/dev/null
    keys Return
    wait_file "$home/dot-blot-dilution.vdx"
    at 855 33
    shot gxp-finished
    # Evaluation > Region Determination, the arrow, the region chosen and
    # deleted: the confirmation with its reason.
    at 113 8
    at 171 97
    at 238 33
    at 477 179
    keys Delete
    dialog=$(window '^Audit Trail Confirmation$')
    at 658 375
    at 347 397
    shot gxp-confirm "$dialog"
    at 398 482
    # View > Audit Trail, its window as large as it goes, from its top.
    at 235 8
    at 274 163
    sleep 1
    at 624 529
    for i in 1 2 3 4 5 6; do
        at 652 57
    done
    shot gxp-trail
    # File > Print Preview...: the trail is one of the evaluation's prints
    # (the menus are to the right of the large trail window's icon).
    at 35 8
    at 93 279
    dialog=$(window '^Preview 2D Densitometry')
    shot gxp-print "$dialog"
    vexa_quit
}

# The colonies page, on the example plate: the dish as search area, the colonies found with the
# simple detection, the advanced parameters (a larger maximum size, found
# again) and the colony table.
steps_colonies() {
    in_mode "Colony Counting"
    vexa_start colony-plate.tif
    # Colony Determination (the last button of the control bar), the
    # circular Petri dish: a drag straight across the dish's centre (the
    # image's 220, 220), its diameter 4 % of the dish's radius of 200
    # inside the rim as the guide says, Return.
    at 805 33
    at 739 113
    drag 32 294 416 294
    keys Return
    shot colonies-search
    at 782 344
    sleep 2
    shot colonies-detected
    # Advanced: a maximum size of 1000 pixels, Detect.
    at 848 175
    field 847 280 1000
    at 782 344
    sleep 2
    shot colonies-advanced
    # View > Colony Table.
    at 235 8
    at 282 119
    sleep 1
    shot colonies-table
    vexa_quit
}

# The TLC page: the example plate (five lanes developed upwards, its front
# lagging at the edges) in the 1D mode: the run direction, the plate, the
# origin, the front as a parabola through its apex; the lanes, their peaks
# and Rf values. Then the 2D mode on the example 2D plate: the plate and
# its start/front rectangle, a circle about each spot, the region report's
# Rf pairs.
steps_tlc() {
    in_mode "1D Thin Layer Chromatography"
    vexa_start tlc-plate.tif
    # 1D TLC Control (the first of the three buttons at the right): Bottom
    # -> Top, Set Sample (the plate is the whole image).
    at 805 34
    at 818 105
    keys Down Down
    at 772 178
    sleep 1
    # The origin 50 pixels above A-B, Apply!; the front 277 (the column
    # moved on to its Apply! button), Apply!, its Line Model "Parabolic".
    field 814 454 50
    field 814 482 50
    at 876 554
    field 814 606 277
    field 814 634 277
    at 829 658
    at 876 582
    trial_choose $((mx + 866)) $((my + 538)) 1
    # The front chosen on the image, a point added at its middle by a double
    # click and dragged onto the apex of the solvent front, Return.
    at 148 157
    xdotool mousemove $((mx + 244)) $((my + 157))
    sleep 0.3
    xdotool click --repeat 2 --delay 100 1
    sleep 1
    drag 244 157 244 119
    keys Return
    shot tlc-plate
    # Lane & Peak Determination: profile width 0.5 cm, Expand to Edges,
    # Search Lanes and a rectangle across the lanes.
    at 830 34
    field 840 179 0.5
    at 731 269
    at 764 238
    drag 48 142 443 372
    sleep 2
    shot tlc-lanes
    # Search Baseline (the third tool under Background Determination),
    # Search Peaks.
    at 827 404
    sleep 2
    at 764 536
    sleep 2
    shot tlc-peaks
    # The profiles window as large as it goes, its table at its last
    # columns, Edit > Unselect.
    at 683 269
    sleep 1
    for i in 1 2 3 4 5 6; do
        at 598 667
    done
    menu alt+e n
    shot tlc-rf
    vexa_quit
    in_mode "2D Thin Layer Chromatography"
    vexa_start tlc-plate-2d.tif
    # 2D TLC Control: the run directions as they come (Top -> Bottom, then
    # Right -> Left), Set Sample; the start/front rectangle 50 pixels from
    # corner A, 300 by 300 pixels, Apply!.
    at 805 34
    at 772 243
    sleep 1
    field 806 517 50
    field 806 545 50
    field 814 595 300
    field 814 623 300
    at 877 645
    # Region Determination: "New Circular Region", a circle about each spot
    # (from the first run's shortest way to its longest), Return; labels by
    # Number.
    at 830 34
    at 753 114
    for c in 264:184 99:214 144:259 219:304 294:334 189:379; do
        circle "${c%:*}" "${c#*:}" 14
    done
    keys Return
    at 676 448
    shot tlc-2d-plate
    # "Show Region Report", as large as it goes, moved on to its Rf columns.
    at 678 324
    sleep 2
    at 625 269
    sleep 1
    for i in $(seq 22); do
        xdotool mousemove $((mx + 638)) $((my + 667)) click 1
        sleep 0.1
    done
    shot tlc-2d-report
    vexa_quit
}

# The measurement page, on the example X-ray plate: a distance across a
# pair of spots and an angle at the beam in Crystallography; in dev.
# Crystallography the plate's distance and wavelength, the origin in the
# ellipse fitted to the ring, three distances across pairs of spots and the
# distance report, then the same on the plate without its pixel size; point
# regions snapped onto the spots.
steps_measurement() {
    in_mode "Crystallography"
    vexa_start xray-plate.tif
    # Geometric Measurements (the last button of the control bar), "New
    # Distance": from a spot to its mate across the beam.
    at 880 34
    at 757 113
    drag 141 242 348 306
    shot measure-distance
    keys Return
    # "New Angle": its first leg from the beam to a spot, then the second
    # from the same point to another spot.
    at 784 113
    drag 244 274 274 342
    drag 244 274 368 169
    shot measure-angle
    keys Return
    vexa_quit
    plate_report xray-plate.tif cryst-origin cryst-report
    plate_report xray-plate-pixels.tif "" cryst-report-pixels
    plate_spots
}

# plate_spots: the example X-ray plate in dev. Crystallography, Geometric
# Measurement, "Snap Point in Small Region" and a click beside each of the
# twelve spots (each point region snaps to its spot's maximum), Return.
plate_spots() {
    in_mode "dev. Crystallography"
    vexa_start xray-plate.tif
    at 805 34
    sleep 1
    at 830 480
    for p in 310:295 179:254 269:352 220:196 199:307 290:241 141:242 348:306 215:206 274:342 \
        368:169 121:379; do
        at "${p%:*}" "${p#*:}"
        sleep 0.5
    done
    keys Return
    shot cryst-spots
    vexa_quit
}

# plate_report IMAGE ORIGIN REPORT: IMAGE in dev. Crystallography:
# Geometric Measurement (the first button of the control bar), "Distance to
# IP" 100 mm, "Wavelength" 1.5418 Angstrom, "Set Origin in Ellipse" and six
# points of the ring, Return (the picture ORIGIN unless empty); "New
# Distance" across three pairs of spots, "Show Distance Report" (the
# picture REPORT).
plate_report() {
    in_mode "dev. Crystallography"
    vexa_start "$1"
    at 805 34
    field 860 145 100
    field 860 173 1.5418
    at 868 112
    for p in 394:274 320:383 170:383 94:274 169:166 320:166; do
        at "${p%:*}" "${p#*:}"
    done
    keys Return
    sleep 2
    [ -z "$2" ] || shot "$2"
    at 758 215
    for d in 310:295:179:254 141:242:348:306 368:169:121:379; do
        IFS=: read -r x0 y0 x1 y1 <<<"$d"
        drag "$x0" "$y0" "$x1" "$y1"
        keys Return
    done
    at 886 215
    sleep 2
    shot "$3"
    vexa_quit
}
