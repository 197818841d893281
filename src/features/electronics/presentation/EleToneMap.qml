import QtQuick
import Brovan

// The colour of a tone name the electronics controllers give their rows.
QtObject {
    function color(tone) {
        return tone === "success" ? AppColors.success : tone === "warning" ? AppColors.warning
             : tone === "destructive" ? AppColors.destructive : tone === "primary" ? AppColors.primary
             : AppColors.mutedForeground
    }
}
