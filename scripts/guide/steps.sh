# The steps of each guide page's pictures, sourced by scripts/guide-shots
# (its helpers: vexa_start, study, menu, keys, at, drag, window, shot,
# vexa_quit). Places are of the main window's inside on guide-shots' screen
# of 1024 x 768; the images are those of scripts/guide/images.py.

steps_index() {
    vexa_start gel.tif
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
    vexa_start gel.tif
    study "1D Evaluation"
    # Lane Width 40 pixels, "Search Lanes", a rectangle around the lanes.
    trial_type_into $((mx + 795)) $((my + 227)) 40
    at 738 263
    drag 9 87 559 487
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
    # ladder's bands from the top (the image is shown at half its size).
    at 904 33
    trial_choose $((mx + 732)) $((my + 165)) 1
    at 712 358
    for band in 128:10000 140:8000 155:6000 165:5000 176:4000 191:3000 212:2000 227:1500 \
        248:1000 284:500; do
        at 237 "${band%:*}"
        standard "${band#*:}"
    done
    shot 1d-runlength
    # The quantity control: "Enter Standard" and the band of the dilution
    # series in lanes 2 to 6.
    at 879 33
    at 687 304
    for band in 269:12.5 302:25 335:50 368:100 401:200; do
        at "${band%:*}" 203
        standard "${band#*:}"
    done
    # The pointer tool, lane 7 chosen on the image.
    at 237 33
    at 433 287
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
